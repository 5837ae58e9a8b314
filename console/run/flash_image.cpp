#include "console/run/flash_image.h"

#include <algorithm>

#include "console/comm/words.h"

namespace qlx {

namespace {

std::uint32_t Feed(std::uint32_t crc, std::uint8_t byte) {
  crc ^= static_cast<std::uint32_t>(byte) << 24;
  for (int bit = 0; bit < 8; ++bit) {
    crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
  }
  return crc;
}

}  // namespace

std::uint32_t Crc32Mpeg2(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::uint8_t byte : bytes) crc = Feed(crc, byte);
  return crc;
}

std::uint32_t Crc32Mpeg2Words(std::span<const std::uint32_t> words) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::uint32_t word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      crc = Feed(crc, static_cast<std::uint8_t>(word >> shift));
    }
  }
  return crc;
}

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
