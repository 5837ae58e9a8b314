// The word image a trajectory takes in the drive's flash, and its checksum (Crc32Mpeg2Words).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/protocol/crc32_mpeg2.h"
#include "common/protocol/drive_protocol.h"
#include "console/run/speed_position_file.h"

namespace qlx {

// The image fills at most the drive's flash: the two header words and two per point.
inline constexpr std::size_t kFlashMaxPoints = (kFlashWords - 2) / 2;  // 4999

// Words 0 and 1 hold the full header count and period; then for each point the low 16 bits
// of its position and of its speed, zero-extended. 2N + 2 words.
std::vector<std::uint32_t> BuildFlashImage(const SpeedPositionData& data);

// The 16 bits written to the drive for an image word.
inline std::uint16_t FlashWireWord(std::uint32_t imageWord) {
  return static_cast<std::uint16_t>(imageWord & 0xFFFFU);
}

}  // namespace qlx
