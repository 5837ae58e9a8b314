/*
 * Carries out the block read, block write and timed read behind the exports. Each first asks
 * PortReady whether InitLib made the port object and a line is open, then hands the work to the
 * shared SerialLine and records the outcome, with the line's name, for LastComError. ReadBlock
 * follows the port's CommTimeouts and then throws away leftover input, WriteBlock writes and then
 * drains within the write deadline, and ReadWithin waits a caller-given number of milliseconds.
 */
#include "link/src/port_ops.h"

#include "link/src/last_error.h"
#include "link/src/library_state.h"
#include "link/src/read_timer.h"

namespace kolvane {

bool PortReady() {
  const LibraryState& state = State();
  if (!state.port) {
    RecordOutcome(Failed(KOLVANE_ERR_NOT_INITIALISED, "InitLib() has not been called"));
    return false;
  }
  if (!state.line.IsOpen()) {
    RecordOutcome(Failed(KOLVANE_ERR_NOT_OPEN, "no port is open"));
    return false;
  }
  return true;
}

int ReadBlock(std::uint8_t* buffer, std::uint32_t& count) {
  count = 0;
  if (!PortReady()) return 0;
  LibraryState& state = State();
  std::size_t received = 0;
  const PortStatus status = state.line.Read(buffer, kBlockSize, state.port->timeouts, received);
  // Set before the status is checked, so a time-out or a failure still tells how many bytes came.
  count = static_cast<std::uint32_t>(received);
  RecordOutcome(status, state.line.Name());
  if (!status.Ok()) return 0;
  // Anything after the block (a late or extra answer) must not be taken for the next answer.
  state.line.DiscardInput();
  return 1;
}

int WriteBlock(const std::uint8_t* buffer) {
  if (!PortReady()) return 0;
  LibraryState& state = State();
  const auto start = ReadTimer::Clock::now();
  // The drain shares the write's time-out; writes without one still end within a second.
  std::optional<ReadTimer::Clock::time_point> deadline =
      WriteDeadline(state.port->timeouts, kBlockSize, start);
  // With no write time-out, the drain may wait until the start plus 1000 ms.
  if (!deadline) deadline = start + kUnlimitedWriteDrainBound;
  PortStatus status = state.line.Write(buffer, kBlockSize, state.port->timeouts);
  if (status.Ok()) status = state.line.Drain(deadline);
  RecordOutcome(status, state.line.Name());
  return status.Ok() ? 1 : 0;
}

int ReadWithin(std::uint8_t* buffer, std::uint32_t size, std::uint32_t timeoutMs) {
  if (buffer == nullptr) {
    RecordOutcome(Failed(KOLVANE_ERR_BAD_ARGUMENT, "the buffer is NULL"));
    return -1;
  }
  if (!PortReady()) return -1;
  LibraryState& state = State();
  const auto deadline = ReadTimer::Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t received = 0;
  const PortStatus status = state.line.ReadUntil(buffer, size, deadline, received);
  RecordOutcome(status, state.line.Name());
  return status.Ok() ? static_cast<int>(received) : -1;
}

}  // namespace kolvane
