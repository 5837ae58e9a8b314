#pragma once
// How long a test waits for what it needs (a frame in the simulator's log, a signal, a window
// state, a file) before it calls the wait a hang. Tests wait for the event itself, never for a
// time: this limit is far beyond what a machine held busy by other work and slowed by the
// sanitizers takes, so only a test that hangs reaches it.
#include <chrono>
#include <functional>
#include <thread>

namespace qlx::test {

inline constexpr std::chrono::milliseconds kHangLimit{60000};

// Looks at `condition` until it holds (true), about every millisecond; false once `limit` has
// passed without it. For threads without an event loop; windows use RunUntil (event_wait.h).
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = kHangLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qlx::test
