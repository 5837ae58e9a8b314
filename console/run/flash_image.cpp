/*
 * Lays out a trajectory as flash image words: the header count and period first, then the low
 * words of position and speed for each point, as many points as the shorter list.
 */
#include "console/run/flash_image.h"

#include <algorithm>

#include "console/comm/words.h"

namespace qlx {

std::vector<std::uint32_t> BuildFlashImage(const SpeedPositionData& data) {
  const std::size_t points = std::min(data.positions.size(), data.speeds.size());
  std::vector<std::uint32_t> image;
  image.reserve(2 + 2 * points);
  image.push_back(static_cast<std::uint32_t>(data.headerCount));
  image.push_back(static_cast<std::uint32_t>(data.headerPeriod));
  for (std::size_t k = 0; k < points; ++k) {
    image.push_back(LowWord(data.positions[k]));
    image.push_back(LowWord(data.speeds[k]));
  }
  return image;
}

}  // namespace qlx
