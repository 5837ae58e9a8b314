// The library's port opened on a pseudo-terminal, for the fuzz targets of the receive paths:
// what a target writes to the master side arrives at the port as from a drive.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qlx::fuzz {

struct PtyLine {
  int master = -1;
  int slave = -1;  // our own descriptor of the device, to see what is in its input queue
};

// Opens the pseudo-terminal and the library's port on it, once per process; aborts when it
// cannot.
const PtyLine& OpenPortOnPty();

// Write or read every byte, whatever signals libFuzzer's timers send meanwhile; abort on a
// failure or an end of file.
void PutAll(int fd, const std::uint8_t* bytes, std::size_t length);
void TakeAll(int fd, std::uint8_t* bytes, std::size_t length);

// Bytes in the device's input queue.
int Queued(const PtyLine& line);
// Waits until the device's input queue holds at least `count` bytes; aborts only when they have
// not come within the tests' hang limit.
void WaitForInput(const PtyLine& line, int count);

}  // namespace qlx::fuzz
