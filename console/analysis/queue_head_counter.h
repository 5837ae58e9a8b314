// Turns readings of the drive's queue head (register 310, an index on its ring of 128 slots)
// into the streamed point the drive is executing, counted across the ring's wraps.
//
// The head names the next slot the drive will take; the point it executes is the one before.
// The ring cannot tell 128 points consumed from none, so the head must be read at least once
// every 127 points (every 127 QLX periods while running).
#pragma once

#include <cstdint>

namespace qlx::analysis {

class QueueHeadCounter {
 public:
  // `head`: register 310 before the stream's first point was consumed; `pointsAhead`: points
  // of an earlier stream still queued before it (0 when the stream cleared the queue).
  explicit QueueHeadCounter(int head = 0, int pointsAhead = 0);

  // A new reading of register 310; returns ExecutingPoint().
  std::int64_t Update(int head);
  // Points of this stream the drive has taken from the queue.
  std::int64_t Consumed() const {
    return advanced_ - pointsAhead_ > 0 ? advanced_ - pointsAhead_ : 0;
  }
  // Index into the streamed points of the one being executed; -1 before the first.
  std::int64_t ExecutingPoint() const { return Consumed() - 1; }

 private:
  int head_;
  int pointsAhead_;
  std::int64_t advanced_ = 0;  // slots the head moved since the start
};

}  // namespace qlx::analysis
