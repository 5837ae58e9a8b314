/*
 * Builds a pseudo-terminal pair whose master end the tests drive, plus the helpers they use
 * against it. The master is made non-blocking, so Read polls towards a deadline, ReadAvailable
 * drains until a read stops returning bytes, and Write retries when the master is full. Deliver
 * builds on Write and then watches the slave's input queue. CanTakeDevice probes the exclusive
 * flock that an open port holds, and Frame and Hex turn frames into bytes and readable text.
 */
#include "tests/link/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "link/codec/link_frame.h"

namespace kolvane_test {

Pty::Pty() {
  char name[256] = {};
  // openpty writes the slave's device path into `name`, which becomes the path the library opens.
  if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  path_ = name;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  termios raw{};
  ::tcgetattr(master_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master_, TCSANOW, &raw);
}

// master_ is -1 once CloseMaster ran, so it is not closed twice.
Pty::~Pty() {
  ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void Pty::CloseMaster() {
  ::close(master_);
  // -1 marks the master as gone; later reads and writes on it fail instead of touching a reused
  // descriptor.
  master_ = -1;
}

Bytes Pty::Read(std::size_t count, milliseconds timeout) const {
  Bytes bytes;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (bytes.size() < count) {
    std::uint8_t buffer[256];
    const std::size_t want = std::min(sizeof buffer, count - bytes.size());
    // On the non-blocking master an empty queue makes read fail at once, so the loop falls through
    // to the poll below.
    const ssize_t n = ::read(master_, buffer, want);
    if (n > 0) {
      bytes.insert(bytes.end(), buffer, buffer + n);
      continue;
    }
    // Rounding up keeps a remainder such as 0.3 ms as one more 1 ms poll instead of ending the
    // wait early.
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    // On time-out the bytes gathered so far are returned, possibly fewer than `count`.
    if (left.count() <= 0) break;
    pollfd watch{master_, POLLIN, 0};
    ::poll(&watch, 1, static_cast<int>(left.count()));
  }
  return bytes;
}

Bytes Pty::ReadAvailable() const {
  Bytes bytes;
  std::uint8_t buffer[4096];
  ssize_t n;
  // Stops at the first read that returns no bytes, which includes an empty queue on the
  // non-blocking master.
  while ((n = ::read(master_, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  return bytes;
}

void Pty::Write(const Bytes& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error("write to pty master failed");
    } else {
      pollfd watch{master_, POLLOUT, 0};
      ::poll(&watch, 1, 100);
    }
  }
}

void Pty::Deliver(const Bytes& bytes) const {
  Write(bytes);
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  int queued = 0;
  // FIONREAD counts the bytes waiting in the slave's input queue. The wait ends when all bytes are
  // queued, the ioctl fails, or kHangLimit passes, and it returns silently in every case.
  while (::ioctl(slave_, FIONREAD, &queued) == 0 &&
         static_cast<std::size_t>(queued) < bytes.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(1));
  }
}

bool CanTakeDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes this fail at once while another open file description holds the lock.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
}

Bytes Frame(std::uint8_t address, std::uint8_t code, std::uint16_t word1, std::uint16_t word2,
            std::int16_t checkMode) {
  const kolvane::FrameBytes frame = kolvane::BuildFrame(address, code, word1, word2, checkMode);
  return Bytes(frame.begin(), frame.end());
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    char cell[4];
    // Four cells fit a separating space, two hex digits and the terminator; {0x0A, 0xFF} gives "0A
    // FF".
    std::snprintf(cell, sizeof cell, "%s%02X", text.empty() ? "" : " ", b);
    text += cell;
  }
  return text;
}

}  // namespace kolvane_test
