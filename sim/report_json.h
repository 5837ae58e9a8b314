// The JSON summary of a bus run: line counters and, per station, frames, queue traffic, the
// consumed points (first and last ones in full, a hash of all), under-runs, flash state and the
// true following error.
#pragma once

#include <string>

#include "sim/bus.h"

namespace qlx::sim {

// Times in the report count from `start`, when the bus was made.
std::string BuildReport(const Bus& bus, const std::string& device, TimePoint start,
                        double uptimeSeconds);

// Writes through a temporary file and a rename (platform::ReplaceFileAtomically), so a reader
// never sees half a report and a planted link is never followed. Throws std::runtime_error.
void WriteReportFile(const std::string& path, const std::string& json);

}  // namespace qlx::sim
