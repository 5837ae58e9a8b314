#include "console/comm/port_name.h"

#include <kolvane.h>

#include <string>

namespace qlx {

std::optional<int> ComPortNumber(std::string_view text) {
  constexpr std::string_view kPrefix = "COM";
  // The text must be longer than the prefix, so a bare "COM" gives nothing; the prefix match is
  // case-sensitive.
  if (text.size() <= kPrefix.size() || text.substr(0, kPrefix.size()) != kPrefix)
    return std::nullopt;
  const std::string_view digits = text.substr(kPrefix.size());
  // Six digits at most keep the sum within int: 999999 is the largest value.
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
    // Without brackets the last colon splits host from port. rest keeps that colon, so both
    // branches leave rest starting with ':'.
    const auto colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    address.host = std::string(rest.substr(0, colon));
    // An unbracketed IPv6 address cannot be told from its port.
    if (address.host.find(':') != std::string::npos) return std::nullopt;
    rest = rest.substr(colon);
  }
  // Once the ':' is dropped only digits may remain; trailing text of any kind makes the whole text
  // fail.
  const std::string_view digits = rest.substr(1);
  // Five digits keep the uint32 sum small; 99999 passes here and is refused below for being above
  // 65535.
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

PortOpenProblem ProblemFor(KolvaneError reason) {
  switch (reason) {
    case KOLVANE_ERR_IN_USE:
    case KOLVANE_ERR_SERVER_CLOSED: return PortOpenProblem::Busy;
    case KOLVANE_ERR_PERMISSION_DENIED: return PortOpenProblem::PermissionDenied;
    case KOLVANE_ERR_NO_DEVICE: return PortOpenProblem::NoSuchDevice;
    case KOLVANE_ERR_NOT_SERIAL: return PortOpenProblem::NotSerialDevice;
    case KOLVANE_ERR_UNSUPPORTED_SETTING: return PortOpenProblem::UnsupportedSetting;
    case KOLVANE_ERR_HOST_UNKNOWN: return PortOpenProblem::UnknownHost;
    case KOLVANE_ERR_HOST_UNREACHABLE: return PortOpenProblem::Unreachable;
    case KOLVANE_ERR_CONNECTION_REFUSED: return PortOpenProblem::Refused;
    case KOLVANE_ERR_TIMED_OUT: return PortOpenProblem::TimedOut;
    default: return PortOpenProblem::Other;
  }
}

bool OpenAnyPort(std::string_view portText, std::uint32_t baud) {
  constexpr std::uint8_t kDataBits = 8, kNoParity = 0, kOneStopBit = 0;
  if (IsTcpPortText(portText)) {
    const auto address = TcpPort(portText);
    return address && OpenComTcp(address->host.c_str(), address->port) == 1;
  }
  if (const auto number = ComPortNumber(portText)) {
    return OpenCom(*number, baud, kDataBits, kNoParity, kOneStopBit) == 1;
  }
  // Any other text, including "COMx" or "COM" followed by more than six digits, goes to the
  // library as a device path.
  const std::string path(portText);
  return OpenComPath(path.c_str(), baud, kDataBits, kNoParity, kOneStopBit) == 1;
}

}  // namespace

bool OpenDrivePort(std::string_view portText, std::uint32_t baud, PortOpenFailure* failure) {
  // These refusals come before any library call, so LastComError could not describe them; they are
  // reported as Other with their own text.
  if (portText.empty() || (IsTcpPortText(portText) && !TcpPort(portText))) {
    if (failure != nullptr) {
      *failure = {PortOpenProblem::Other, portText.empty()
                                              ? "no port given"
                                              : std::string(portText) + " is not tcp://HOST:PORT"};
    }
    return false;
  }
  if (OpenAnyPort(portText, baud)) return true;
  // The library's reason belongs to this thread's last port call, the open just made.
  if (failure != nullptr) *failure = {ProblemFor(LastComError()), LastComErrorMessage()};
  return false;
}

}  // namespace qlx
