// The port text of the parameter table: a device path (/dev/ttyUSB0, a pseudo-terminal), an
// old-style COMn name, which opens through the library's COMn alias, or tcp://HOST:PORT, a line
// behind a network serial server (ser2net's raw TCP mode).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlx {

// n for a text "COMn" (n decimal, nothing after it), else nothing.
std::optional<int> ComPortNumber(std::string_view portText);

struct TcpPortAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without its brackets
  std::uint16_t port = 0;
};

inline constexpr std::string_view kTcpPortPrefix = "tcp://";

// True for a text that starts with tcp://, well formed or not.
bool IsTcpPortText(std::string_view portText);

// HOST and PORT of "tcp://HOST:PORT" (an IPv6 address in brackets: tcp://[::1]:2000). PORT is
// decimal, 1 to 65535. Nothing for any other text, or one with more after the port.
std::optional<TcpPortAddress> TcpPort(std::string_view portText);

// Why a port would not open, as the library tells it, in the cases the console has words for.
enum class PortOpenProblem {
  Other,
  Busy,  // another program holds the device; behind a network server, its line has a client
  PermissionDenied,
  NoSuchDevice,
  NotSerialDevice,
  UnsupportedSetting,  // the device does not take the baud rate
  UnknownHost,
  Unreachable,  // no route to the host
  Refused,      // nothing listens on that TCP port
  TimedOut,     // the host did not answer
};

struct PortOpenFailure {
  PortOpenProblem problem = PortOpenProblem::Other;
  std::string detail;  // the library's own line for a person (English), naming the port
};

// Opens the port with 8 data bits, no parity, one stop bit (behind a network server, the line
// settings are the server's and `baud` is not used). An empty text fails. On a failure,
// `failure` (when given) says why, from the library's reason for the failed open.
bool OpenDrivePort(std::string_view portText, std::uint32_t baud,
                   PortOpenFailure* failure = nullptr);

}  // namespace qlx
