// CRC-32/MPEG-2 as the drive computes it over its stored flash words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qlx::sim {

// Polynomial 0x04C11DB7, initial 0xFFFFFFFF, no reflection, no final XOR.
std::uint32_t Crc32Mpeg2Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length);
std::uint32_t Crc32Mpeg2(const std::uint8_t* data, std::size_t length);

// Feeds each word zero-extended to 32 bits, most significant byte first.
std::uint32_t Crc32Mpeg2OfWords(const std::uint16_t* words, std::size_t count);

}  // namespace qlx::sim
