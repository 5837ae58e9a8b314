/*
 * Reads a station's actual position as one register pair and joins the high word and low word into
 * a signed 32-bit value.
 */
#include "console/axes/axes_link.h"

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"

namespace qlx::axes {

std::optional<std::int32_t> ReadActualPosition(DriveLink& link, std::uint8_t station) {
  const auto pair = link.ReadPair(station, reg::kActualPositionHigh, reg::kActualPositionLow);
  if (!pair) return std::nullopt;
  return JoinWords(pair->first, pair->second);
}

}  // namespace qlx::axes
