/*
 * Computes CRC-32/MPEG-2 with a 256-entry table built at compile time, each entry being one byte
 * shifted through the polynomial eight bits at a time. The update feeds bytes into the top of the
 * register, and the word variant feeds each 16-bit word as four bytes: two zeros, then its high
 * and low byte.
 */
#include "sim/crc32_mpeg2.h"

#include <array>

namespace qlx::sim {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7U;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000U) ? (crc << 1) ^ kPolynomial : crc << 1;
    }
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32Mpeg2Update(std::uint32_t crc, const std::uint8_t* data, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    // The register's top byte XORed with the data byte picks the entry; the other 24 bits shift up
    // by eight.
    crc = (crc << 8) ^ kTable[((crc >> 24) ^ data[i]) & 0xFFU];
  }
  return crc;
}

std::uint32_t Crc32Mpeg2(const std::uint8_t* data, std::size_t length) {
  return Crc32Mpeg2Update(0xFFFFFFFFU, data, length);
}

std::uint32_t Crc32Mpeg2OfWords(const std::uint16_t* words, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t bytes[4] = {0, 0, static_cast<std::uint8_t>(words[i] >> 8),
                                   static_cast<std::uint8_t>(words[i] & 0xFFU)};
    // Example: word 0x1234 goes in as bytes 00 00 12 34.
    crc = Crc32Mpeg2Update(crc, bytes, sizeof bytes);
  }
  return crc;
}

}  // namespace qlx::sim
