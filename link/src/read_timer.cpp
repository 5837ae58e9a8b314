/*
 * Turns CommTimeouts into waiting limits. The constructor picks return-at-once,
 * return-on-any-byte, or a total deadline plus an inter-byte interval, and a read loop then
 * reports each arrival through BytesArrived and asks Done and Wait on every pass. WriteDeadline
 * reuses the total-deadline arithmetic for writes.
 */
#include "link/src/read_timer.h"

#include <algorithm>
#include <cstdint>

namespace kolvane {
namespace {

std::optional<ReadTimer::Clock::time_point> TotalDeadline(std::uint32_t multiplier,
                                                          std::uint32_t constant, std::size_t bytes,
                                                          ReadTimer::Clock::time_point start) {
  if (multiplier == 0 && constant == 0) return std::nullopt;
  // 64-bit milliseconds: max x 8 + max still fits, and stays far below the clock's range.
  const std::uint64_t total = std::uint64_t{multiplier} * bytes + constant;
  return start + std::chrono::milliseconds(total);
}

}  // namespace

ReadTimer::ReadTimer(const CommTimeouts& t, std::size_t requested, Clock::time_point start)
    : requested_(requested) {
  if (t.readInterval == kTimeoutMax && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
    returnAtOnce_ = true;
    return;
  }
  if (t.readInterval == kTimeoutMax && t.readTotalMultiplier == kTimeoutMax &&
      t.readTotalConstant > 0 && t.readTotalConstant < kTimeoutMax) {
    returnOnAnyByte_ = true;
    totalDeadline_ = start + std::chrono::milliseconds(t.readTotalConstant);
    return;
  }
  totalDeadline_ = TotalDeadline(t.readTotalMultiplier, t.readTotalConstant, requested, start);
  // An interval of 0 sets no gap limit.
  if (t.readInterval != 0) interval_ = std::chrono::milliseconds(t.readInterval);
}

bool ReadTimer::Done(std::size_t received, Clock::time_point now) const {
  if (received >= requested_ || returnAtOnce_) return true;
  if (returnOnAnyByte_ && received > 0) return true;
  const std::optional<Clock::duration> wait = Wait(now);
  // With neither a deadline nor an interval running, Wait gives nullopt, so only a full count ends
  // the read.
  return wait && *wait <= Clock::duration::zero();
}

std::optional<ReadTimer::Clock::duration> ReadTimer::Wait(Clock::time_point now) const {
  if (returnAtOnce_) return Clock::duration::zero();
  std::optional<Clock::duration> wait;
  if (totalDeadline_) wait = *totalDeadline_ - now;
  if (interval_ && lastArrival_) {
    const Clock::duration gapLeft = *lastArrival_ + *interval_ - now;
    // For example, 100 ms left to the total deadline, the last byte 5 ms ago and a 20 ms interval
    // give a 15 ms wait.
    wait = wait ? std::min(*wait, gapLeft) : gapLeft;
  }
  return wait;
}

std::optional<ReadTimer::Clock::time_point> WriteDeadline(const CommTimeouts& t, std::size_t bytes,
                                                          ReadTimer::Clock::time_point start) {
  return TotalDeadline(t.writeTotalMultiplier, t.writeTotalConstant, bytes, start);
}

}  // namespace kolvane
