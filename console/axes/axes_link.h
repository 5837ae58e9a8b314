// What the axes windows need of the link beside the core's feed step, probe and commands.
#pragma once

#include <cstdint>
#include <optional>

#include "console/comm/drive_link.h"

namespace qlx::axes {

// Actual position of a station (registers 172 and 173 as one 32-bit value), nothing when the
// read was not answered.
std::optional<std::int32_t> ReadActualPosition(DriveLink& link, std::uint8_t station);

}  // namespace qlx::axes
