// The CSV form of the monitor readings, as `qlxctl monitor` prints them and recordings store
// them: the time in seconds, optionally the station, then set and actual position, set and
// actual speed in rpm, and the queue's head and tail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/run/monitor_values.h"

namespace qlx {

// The header line, with its line end.
std::string MonitorCsvHeader(bool withStation);

// One row of a complete reading (MonitorValues::Complete), with its line end.
std::string MonitorCsvRow(double seconds, std::optional<std::uint8_t> station,
                          const MonitorValues& values);

}  // namespace qlx
