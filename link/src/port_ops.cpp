#include "port_ops.h"

#include "library_state.h"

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
  return state.line.Write(buffer, kBlockSize, state.port->timeouts) && state.line.Drain() ? 1 : 0;
}

}  // namespace kolvane
