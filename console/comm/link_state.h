// Process-wide link state of the console. Every window and the command line share it.
// Atomics, because a long exchange (a flash download) may run on a worker thread while the
// window thread reads them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qlx {

// Station the single-drive windows talk to; its low 8 bits go on the wire. 255 reaches all.
extern std::atomic<std::int32_t> DriveAddress;

// Frame check used for every frame: 0 CRC-16/MODBUS, anything else the XOR pair.
// Changed only by DetectCheckMode (and by the command line's --check).
extern std::atomic<std::int16_t> CheckMode;

// The parameter table's connect succeeded.
extern std::atomic<bool> LinkConnected;

// Last known enable state of the drive.
extern std::atomic<bool> MotorEnabled;

// How the feed step queues a point: 1 one 0x7A request, 2 the 0x7C + 0x7D pair.
extern std::atomic<int> QueueWriteMode;

// A long exchange (flash download, save to flash) runs on a worker thread and holds LinkLock
// for seconds: window timers skip their ticks meanwhile instead of blocking on the lock.
extern std::atomic<bool> LongExchangeRunning;

// Held for the whole of every exchange, so frames of different callers never interleave.
// Recursive so that a caller may hold it across a sequence of exchanges (the flash download
// does, so nothing else reaches the drive between its requests).
std::recursive_mutex& LinkLock();

// Address byte of DriveAddress.
inline std::uint8_t DriveAddressByte() {
  return static_cast<std::uint8_t>(DriveAddress.load() & 0xFF);
}

}  // namespace qlx
