// Cuts the received byte stream into 8-byte frames. There is no frame marker on the line, so
// a pause longer than the gap inside a frame drops the partial frame: one lost byte costs one
// frame instead of shifting every later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/codec/link_frame.h"
#include "sim/sim_clock.h"

namespace qlx::sim {

class FrameAssembler {
 public:
  explicit FrameAssembler(Millis gap) : gap_(gap) {}

  struct Result {
    std::vector<kolvane::FrameBytes> frames;
    // Per frame: some of its bytes were fed as damaged.
    std::vector<bool> damaged;
    std::size_t dropped = 0;  // bytes of an expired partial frame
  };

  // Feeds bytes that arrived at `at`; returns the frames they complete. `damaged` marks bytes the
  // line garbled, so the frames made of them can be told apart.
  Result Feed(const std::uint8_t* data, std::size_t length, TimePoint at, bool damaged = false);
  // Drops a partial frame whose gap expired by `now`; returns how many bytes were dropped.
  std::size_t Expire(TimePoint now);
  // When the partial frame expires, TimePoint::max() when there is none.
  TimePoint Deadline() const;

 private:
  Millis gap_;
  kolvane::FrameBytes partial_{};
  std::size_t filled_ = 0;
  bool partialDamaged_ = false;
  TimePoint lastByte_{};
};

}  // namespace qlx::sim
