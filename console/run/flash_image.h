// The word image a trajectory takes in the drive's flash, and its checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/run/speed_position_file.h"

namespace qlx {

// The image holds at most this many words: the two header words and two per point.
inline constexpr std::size_t kFlashImageCapacity = 10000;
inline constexpr std::size_t kFlashMaxPoints = (kFlashImageCapacity - 2) / 2;  // 4999

// CRC-32/MPEG-2: polynomial 0x04C11DB7, initial 0xFFFFFFFF, no reflection, no final XOR.
std::uint32_t Crc32Mpeg2(std::span<const std::uint8_t> bytes);

// The same over 32-bit words, each fed most significant byte first.
std::uint32_t Crc32Mpeg2Words(std::span<const std::uint32_t> words);

// Words 0 and 1 hold the full header count and period; then for each point the low 16 bits
// of its position and of its speed, zero-extended. 2N + 2 words.
std::vector<std::uint32_t> BuildFlashImage(const SpeedPositionData& data);

// The 16 bits written to the drive for an image word.
inline std::uint16_t FlashWireWord(std::uint32_t imageWord) {
  return static_cast<std::uint16_t>(imageWord & 0xFFFFU);
}

}  // namespace qlx
