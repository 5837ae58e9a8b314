// Decides, reproducibly from a seed, which frames the line loses, garbles, slips or delays.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "sim/bus_options.h"

namespace qlx::sim {

struct FaultDecision {
  bool drop = false;
  bool wrongEcho = false;
  bool corrupt = false;
  int corruptByte = 0;  // 0..7
  int corruptBit = 0;   // 0..7
  bool delay = false;
};

// What the line does to one frame on its way, in either direction.
struct LineDamage {
  bool lost = false;               // requests only: no drive hears the frame
  int burstBits = 0;               // 0: no burst; else its length in bits
  int burstStart = 0;              // first bit of the burst, in wire order
  std::uint64_t burstPattern = 0;  // the flipped bits, bit 0 at burstStart
  bool slip = false;
  bool slipInserts = false;  // a stray byte comes in; otherwise one byte goes missing
  int slipPosition = 0;      // where the byte comes in (0..8) or which goes (0..7)
  std::uint8_t slipByte = 0;

  // The frame as it leaves the line (seven, eight or nine bytes). `damaged`, when given, gets one
  // flag per byte: the byte differs from the one sent at its place (flipped bits, a stray byte,
  // or a byte moved by a slip).
  std::vector<std::uint8_t> Apply(const std::uint8_t* frame,
                                  std::vector<bool>* damaged = nullptr) const;
};

class FaultInjector {
 public:
  explicit FaultInjector(const FaultOptions& options);

  // One decision per answer. The same number of random draws is made for every answer, so a
  // given seed and frame sequence always give the same faults.
  FaultDecision Decide(bool echoCode);
  // One decision per frame on the line (request or answer), also with a fixed number of draws,
  // from a random sequence of its own: the faults of Decide stay as they were for a seed.
  LineDamage DecideLine(bool request);
  // True once the line has carried its last frame (frameNumber counts from 1).
  bool Silent(std::uint64_t frameNumber) const;

 private:
  static double Draw(std::mt19937_64& random);

  FaultOptions options_;
  std::mt19937_64 random_;
  std::mt19937_64 lineRandom_;
};

}  // namespace qlx::sim
