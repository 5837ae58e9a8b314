#include "console/comm/port_name.h"

#include <fcntl.h>
#include <kolvane.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "link/src/com_alias.h"

namespace qlx {

std::optional<int> ComPortNumber(std::string_view text) {
  constexpr std::string_view prefix = "COM";
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view digits = text.substr(prefix.size());
  if (digits.size() > 6) return std::nullopt;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool IsTcpPortText(std::string_view text) { return text.starts_with(kTcpPortPrefix); }

std::optional<TcpPortAddress> TcpPort(std::string_view text) {
  if (!IsTcpPortText(text)) return std::nullopt;
  std::string_view rest = text.substr(kTcpPortPrefix.size());
  TcpPortAddress address;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    address.host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
    if (!rest.starts_with(':')) return std::nullopt;
  } else {
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.host = std::string(rest.substr(0, colon));
    // An unbracketed IPv6 address cannot be told from its port.
    if (address.host.find(':') != std::string::npos) return std::nullopt;
    rest = rest.substr(colon);
  }
  const std::string_view digits = rest.substr(1);
  if (address.host.empty() || digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  // The host goes to the resolver as it stands: no blanks, controls or path characters in it.
  for (unsigned char c : address.host) {
    if (c <= ' ' || c == '/' || c == '\\' || c == 0x7F) return std::nullopt;
  }
  address.port = static_cast<std::uint16_t>(port);
  return address;
}

namespace {

// Asked after a device would not open: another program holds it (its lock or exclusive use),
// or the user may not open it.
PortOpenProblem DiagnosePortOpen(std::string_view portText) {
  const auto number = ComPortNumber(portText);
  const std::string path = number ? kolvane::ComAliasPath(*number) : std::string(portText);
  if (path.empty()) return PortOpenProblem::Other;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return PortOpenProblem::PermissionDenied;
    // The holder set exclusive use (TIOCEXCL), which refuses every other open but root's.
    if (errno == EBUSY) return PortOpenProblem::Busy;
    return PortOpenProblem::Other;
  }
  // Programs that hold a port for themselves lock it, as the console does; root meets the lock.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked ? PortOpenProblem::Busy : PortOpenProblem::Other;
}

bool OpenAnyPort(std::string_view portText, std::uint32_t baud, PortOpenProblem& problem) {
  constexpr std::uint8_t kDataBits = 8, kNoParity = 0, kOneStopBit = 0;
  problem = PortOpenProblem::Other;
  if (portText.empty()) return false;
  if (IsTcpPortText(portText)) {
    const auto address = TcpPort(portText);
    if (!address) return false;
    if (OpenComTcp(address->host.c_str(), address->port) == 1) return true;
    if (errno == EBUSY) problem = PortOpenProblem::Busy;
    return false;
  }
  bool opened = false;
  if (const auto number = ComPortNumber(portText)) {
    opened = OpenCom(*number, baud, kDataBits, kNoParity, kOneStopBit) == 1;
  } else {
    const std::string path(portText);
    opened = OpenComPath(path.c_str(), baud, kDataBits, kNoParity, kOneStopBit) == 1;
  }
  if (!opened) problem = DiagnosePortOpen(portText);
  return opened;
}

}  // namespace

bool OpenDrivePort(std::string_view portText, std::uint32_t baud, PortOpenProblem* problem) {
  PortOpenProblem why = PortOpenProblem::Other;
  const bool opened = OpenAnyPort(portText, baud, why);
  if (problem != nullptr) *problem = why;
  return opened;
}

}  // namespace qlx
