// The serial ports this machine offers, for the port drop-down of the parameter table.
#pragma once

#include <string>
#include <vector>

namespace qlx::platform {

struct SerialPortEntry {
  std::string path;         // device path, e.g. /dev/ttyUSB0: what the console opens and stores
  std::string description;  // description and manufacturer, for a tooltip; may be empty
};

// Ports found now, ordered by device path. Pseudo-terminals are not listed; the console takes
// a typed path for those.
std::vector<SerialPortEntry> AvailableSerialPorts();

}  // namespace qlx::platform
