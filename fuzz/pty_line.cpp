#include "fuzz/pty_line.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "kolvane.h"

namespace qlx::fuzz {

const PtyLine& OpenPortOnPty() {
  static const PtyLine line = [] {
    PtyLine opened;
    char name[128] = {};
    if (::openpty(&opened.master, &opened.slave, name, nullptr, nullptr) != 0) std::abort();
    InitLib();
    if (OpenComPath(name, 115200, 8, 0, 0) != 1) std::abort();
    return opened;
  }();
  return line;
}

void PutAll(int fd, const std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void TakeAll(int fd, std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::read(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

int Queued(const PtyLine& line) {
  int count = 0;
  if (::ioctl(line.slave, FIONREAD, &count) != 0) std::abort();
  return count;
}

void WaitForInput(const PtyLine& line, int count) {
  for (int spin = 0; Queued(line) < count; ++spin) {
    if (spin > 1000000) std::abort();
    std::this_thread::yield();
  }
}

}  // namespace qlx::fuzz
