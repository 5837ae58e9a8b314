#include "axes_link.h"

#include "drive_codes.h"
#include "words.h"

namespace qlx::axes {

std::optional<std::int32_t> ReadActualPosition(DriveLink& link, std::uint8_t station) {
  const auto pair = link.ReadPair(station, Reg::ActualPositionHigh, Reg::ActualPositionLow);
  if (!pair) return std::nullopt;
  return JoinWords(pair->first, pair->second);
}

}  // namespace qlx::axes
