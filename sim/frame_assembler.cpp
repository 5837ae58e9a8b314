/*
 * Fills a partial frame byte by byte, emits each frame as it completes, and records whether any of
 * its bytes came damaged. A partial frame that is older than the gap is dropped before new bytes
 * can join it.
 */
#include "sim/frame_assembler.h"

namespace qlx::sim {

FrameAssembler::Result FrameAssembler::Feed(const std::uint8_t* data, std::size_t length,
                                            TimePoint at, bool damaged) {
  Result result;
  if (length == 0) return result;
  result.dropped = Expire(at);
  for (std::size_t i = 0; i < length; ++i) {
    partial_[filled_++] = data[i];
    partialDamaged_ = partialDamaged_ || damaged;
    if (filled_ == kolvane::kFrameSize) {
      result.frames.push_back(partial_);
      result.damaged.push_back(partialDamaged_);
      filled_ = 0;
      partialDamaged_ = false;
    }
  }
  lastByte_ = at;
  return result;
}

std::size_t FrameAssembler::Expire(TimePoint now) {
  if (filled_ == 0 || now - lastByte_ <= gap_) return 0;
  const std::size_t dropped = filled_;
  filled_ = 0;
  partialDamaged_ = false;
  return dropped;
}

TimePoint FrameAssembler::Deadline() const {
  if (filled_ == 0) return TimePoint::max();
  // Expire needs more than the gap, so the deadline is one microsecond past it.
  return lastByte_ + gap_ + Micros(1);
}

}  // namespace qlx::sim
