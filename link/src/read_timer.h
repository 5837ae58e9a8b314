// Decides how long a read may still wait, following the Windows time-out rules:
//  - the interval time-out runs between two bytes, so it starts only when the first byte is in;
//  - the total time-out is multiplier x requested bytes + constant, from the start of the read;
//    a zero multiplier and constant mean no total time-out;
//  - interval = max with multiplier and constant 0: return at once with what is there;
//  - interval = max and multiplier = max with 0 < constant < max: return as soon as any byte is
//    there, waiting at most the constant for the first one.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "link/src/comm_timeouts.h"

namespace kolvane {

class ReadTimer {
 public:
  using Clock = std::chrono::steady_clock;

  ReadTimer(const CommTimeouts& timeouts, std::size_t requested, Clock::time_point start);

  void BytesArrived(Clock::time_point now) { lastArrival_ = now; }

  // True when the read should end with the `received` bytes it has.
  bool Done(std::size_t received, Clock::time_point now) const;

  // How long to wait for the next bytes; nullopt means without limit.
  std::optional<Clock::duration> Wait(Clock::time_point now) const;

 private:
  std::optional<Clock::time_point> totalDeadline_;
  std::optional<Clock::duration> interval_;
  std::optional<Clock::time_point> lastArrival_;
  std::size_t requested_;
  bool returnAtOnce_ = false;
  bool returnOnAnyByte_ = false;
};

// The deadline of a write of `bytes` bytes, or nullopt when writes have no time-out.
std::optional<ReadTimer::Clock::time_point> WriteDeadline(const CommTimeouts& timeouts,
                                                          std::size_t bytes,
                                                          ReadTimer::Clock::time_point start);

}  // namespace kolvane
