// CRC-32/MPEG-2, the checksum of a trajectory in the drive's flash: polynomial 0x04C11DB7,
// initial 0xFFFFFFFF, no reflection, no final XOR.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qlx {
namespace crc32_mpeg2_detail {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000U) ? (crc << 1) ^ 0x04C11DB7U : crc << 1;
    }
    table[i] = crc;
  }
  return table;
}

inline constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

constexpr std::uint32_t FeedByte(std::uint32_t crc, std::uint8_t byte) {
  return (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFFU];
}

constexpr std::uint32_t FeedWord(std::uint32_t crc, std::uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    crc = FeedByte(crc, static_cast<std::uint8_t>(word >> shift));
  }
  return crc;
}

}  // namespace crc32_mpeg2_detail

inline constexpr std::uint32_t kCrc32Mpeg2Start = 0xFFFFFFFFU;

constexpr std::uint32_t Crc32Mpeg2(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = kCrc32Mpeg2Start;
  for (std::uint8_t byte : bytes) crc = crc32_mpeg2_detail::FeedByte(crc, byte);
  return crc;
}

// Over words, each fed as 32 bits, most significant byte first: the host's image words as they
// are, the drive's 16-bit flash words zero-extended. Both give the same sum for the same values.
constexpr std::uint32_t Crc32Mpeg2Words(std::span<const std::uint32_t> words) {
  std::uint32_t crc = kCrc32Mpeg2Start;
  for (std::uint32_t word : words) crc = crc32_mpeg2_detail::FeedWord(crc, word);
  return crc;
}

constexpr std::uint32_t Crc32Mpeg2Words(std::span<const std::uint16_t> words) {
  std::uint32_t crc = kCrc32Mpeg2Start;
  for (std::uint16_t word : words) crc = crc32_mpeg2_detail::FeedWord(crc, word);
  return crc;
}

}  // namespace qlx
