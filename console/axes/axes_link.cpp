#include "console/axes/axes_link.h"

#include "console/comm/drive_codes.h"
#include "console/comm/words.h"

namespace qlx::axes {

std::optional<std::int32_t> ReadActualPosition(DriveLink& link, std::uint8_t station) {
  const auto pair = link.ReadPair(station, Reg::ActualPositionHigh, Reg::ActualPositionLow);
  if (!pair) return std::nullopt;
  return JoinWords(pair->first, pair->second);
}

}  // namespace qlx::axes
