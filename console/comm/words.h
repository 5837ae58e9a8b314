// 32-bit values on the wire: two 16-bit words, bits 31..16 first, two's complement.
#pragma once

#include <cstdint>

namespace qlx {

struct WordPair {
  std::uint16_t high = 0;
  std::uint16_t low = 0;
  friend constexpr bool operator==(const WordPair&, const WordPair&) = default;
};

// The unsigned cast keeps the bit pattern: -2 becomes 0xFFFFFFFE, split into high 0xFFFF and low
// 0xFFFE.
constexpr WordPair SplitWords(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFFU)};
}

// Inverse of SplitWords: JoinWords(0xFFFF, 0xFFFE) rebuilds 0xFFFFFFFE and returns -2.
constexpr std::int32_t JoinWords(std::uint16_t high, std::uint16_t low) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low);
}

// Equal to SplitWords(value).low.
constexpr std::uint16_t LowWord(std::int32_t value) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFU);
}

}  // namespace qlx
