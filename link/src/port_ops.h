// The port operations behind the exports, shared by the frame operations. Each records how it
// ended for LastComError(), as the exports that call them promise.
#pragma once

#include <chrono>
#include <cstdint>

namespace kolvane {

inline constexpr std::uint32_t kBlockSize = 8;

// Reads one 8-byte block into `buffer`; `count` tells how many bytes came. 1 also on a time-out,
// 0 when there is no port object or open port, or the device failed.
int ReadBlock(std::uint8_t* buffer, std::uint32_t& count);

// How long a write without a write time-out may wait for its bytes to leave the port.
inline constexpr std::chrono::milliseconds kUnlimitedWriteDrainBound{1000};

// Writes one 8-byte block and waits until it has left the port; 1 on success.
int WriteBlock(const std::uint8_t* buffer);

// Reads up to `size` bytes within `timeoutMs`; the count (0 on a time-out), -1 on failure.
int ReadWithin(std::uint8_t* buffer, std::uint32_t size, std::uint32_t timeoutMs);

// Records why a call found no port to work on (before InitLib, none open) and returns false;
// true when there is one.
bool PortReady();

}  // namespace kolvane
