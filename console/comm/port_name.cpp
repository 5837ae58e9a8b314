#include "port_name.h"

#include <fcntl.h>
#include <kolvane.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "com_alias.h"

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

bool OpenDrivePort(std::string_view portText, std::uint32_t baud) {
  constexpr std::uint8_t kDataBits = 8, kNoParity = 0, kOneStopBit = 0;
  if (portText.empty()) return false;
  if (const auto number = ComPortNumber(portText)) {
    return OpenCom(*number, baud, kDataBits, kNoParity, kOneStopBit) == 1;
  }
  const std::string path(portText);
  return OpenComPath(path.c_str(), baud, kDataBits, kNoParity, kOneStopBit) == 1;
}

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

}  // namespace qlx
