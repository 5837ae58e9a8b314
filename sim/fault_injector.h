// Decides, reproducibly from a seed, which answers the line loses, garbles or delays.
#pragma once

#include <cstdint>
#include <random>

#include "bus_options.h"

namespace qlx::sim {

struct FaultDecision {
  bool drop = false;
  bool wrongEcho = false;
  bool corrupt = false;
  int corruptByte = 0;  // 0..7
  int corruptBit = 0;   // 0..7
  bool delay = false;
};

class FaultInjector {
 public:
  explicit FaultInjector(const FaultOptions& options);

  // One decision per answer. The same number of random draws is made for every answer, so a
  // given seed and frame sequence always give the same faults.
  FaultDecision Decide(bool echoCode);
  // True once the line has carried its last frame (frameNumber counts from 1).
  bool Silent(std::uint64_t frameNumber) const;

 private:
  double Draw();

  FaultOptions options_;
  std::mt19937_64 random_;
};

}  // namespace qlx::sim
