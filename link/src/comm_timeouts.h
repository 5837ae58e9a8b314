// The five port time-outs, in milliseconds, with the meaning serial programs from Windows expect.
#pragma once

#include <cstdint>

namespace kolvane {

inline constexpr std::uint32_t kTimeoutMax = 0xFFFFFFFFU;

struct CommTimeouts {
  std::uint32_t readInterval = 100;        // longest gap between two received bytes; 0 = none
  std::uint32_t readTotalMultiplier = 5;   // per requested byte
  std::uint32_t readTotalConstant = 20;    // fixed part of the read time-out
  std::uint32_t writeTotalMultiplier = 5;  // per byte written
  std::uint32_t writeTotalConstant = 20;   // fixed part of the write time-out
};

}  // namespace kolvane
