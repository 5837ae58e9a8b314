#include "fuzz/pty_line.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kolvane.h"
#include "tests/support/hang_limit.h"

namespace qlx::fuzz {

const PtyLine& OpenPortOnPty() {
  static const PtyLine kLine = [] {
    PtyLine opened;
    char name[128] = {};
    if (::openpty(&opened.master, &opened.slave, name, nullptr, nullptr) != 0) std::abort();
    InitLib();
    if (OpenComPath(name, 115200, 8, 0, 0) != 1) std::abort();
    return opened;
  }();
  return kLine;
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
  // The kernel hands written bytes to the other side on a worker thread of its own, which a
  // busy machine runs late: the bytes are awaited however long that takes, short of a hang.
  const auto deadline = std::chrono::steady_clock::now() + qlx::test::kHangLimit;
  while (Queued(line) < count) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "pty_line: %d bytes written to the pseudo-terminal never arrived\n",
                   count);
      std::abort();
    }
    std::this_thread::yield();
  }
}

}  // namespace qlx::fuzz
