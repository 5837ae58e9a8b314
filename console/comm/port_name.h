// The port text of the parameter table: a device path (/dev/ttyUSB0, a pseudo-terminal) or an
// old-style COMn name, which opens through the library's COMn alias.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlx {

// n for a text "COMn" (n decimal, nothing after it), else nothing.
std::optional<int> ComPortNumber(std::string_view portText);

// Opens the port with 8 data bits, no parity, one stop bit. An empty text fails.
bool OpenDrivePort(std::string_view portText, std::uint32_t baud);

// Why a port would not open, where the system tells a person something to act on.
enum class PortOpenProblem { Other, Busy, PermissionDenied };

// Asked after OpenDrivePort failed: another program holds the device (its lock or exclusive
// use), or the user may not open it.
PortOpenProblem DiagnosePortOpen(std::string_view portText);

}  // namespace qlx
