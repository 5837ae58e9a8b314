#include "link/src/port_ops.h"

#include "link/src/library_state.h"
#include "link/src/read_timer.h"

namespace kolvane {

int ReadBlock(std::uint8_t* buffer, std::uint32_t& count) {
  count = 0;
  LibraryState& state = State();
  if (!state.port) return 0;
  std::size_t received = 0;
  const bool ok = state.line.Read(buffer, kBlockSize, state.port->timeouts, received);
  count = static_cast<std::uint32_t>(received);
  if (!ok) return 0;
  // Anything after the block (a late or extra answer) must not be taken for the next answer.
  state.line.DiscardInput();
  return 1;
}

int WriteBlock(const std::uint8_t* buffer) {
  LibraryState& state = State();
  if (!state.port) return 0;
  const auto start = ReadTimer::Clock::now();
  // The drain shares the write's time-out; writes without one still end within a second.
  std::optional<ReadTimer::Clock::time_point> deadline =
      WriteDeadline(state.port->timeouts, kBlockSize, start);
  if (!deadline) deadline = start + kUnlimitedWriteDrainBound;
  return state.line.Write(buffer, kBlockSize, state.port->timeouts) && state.line.Drain(deadline)
             ? 1
             : 0;
}

int ReadWithin(std::uint8_t* buffer, std::uint32_t size, std::uint32_t timeoutMs) {
  LibraryState& state = State();
  if (!state.port || buffer == nullptr) return -1;
  const auto deadline = ReadTimer::Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t received = 0;
  if (!state.line.ReadUntil(buffer, size, deadline, received)) return -1;
  return static_cast<int>(received);
}

}  // namespace kolvane
