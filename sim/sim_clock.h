// The one clock of the virtual bus.
#pragma once

#include <chrono>

namespace qlx::sim {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Micros = std::chrono::microseconds;
using Millis = std::chrono::milliseconds;

}  // namespace qlx::sim
