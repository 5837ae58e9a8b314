#include "link/src/serial_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <optional>

#include "link/src/read_timer.h"
#include "link/src/tcp_connect.h"

namespace kolvane {
namespace {

using Clock = ReadTimer::Clock;

// A drain looks at the output queue at least this far apart.
constexpr std::chrono::microseconds kShortestDrainStep{50};

// Time `bytes` characters take on the line: a start bit, the data bits, parity, the stop bits.
Clock::duration WireTime(const LineSettings& settings, int bytes) {
  const bool parity = settings.parity == 1 || settings.parity == 2;
  const int stopBits = settings.stopBits == 2 ? 2 : 1;
  const long long bits = 1LL + settings.byteSize + (parity ? 1 : 0) + stopBits;
  const long long baud = std::max<long long>(settings.baud, 1);
  return std::chrono::microseconds(bits * bytes * 1000000LL / baud);
}

// poll() takes whole milliseconds as an int; round up so a wait never ends early.
int PollTimeout(const std::optional<Clock::duration>& wait) {
  if (!wait) return -1;
  if (*wait <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool SerialLine::Open(const std::string& path, const LineSettings& settings) {
  Close();
  // Non-blocking: opening must not wait for a modem carrier, and reads and writes are timed by
  // the poll loops below.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;

  bool exclusive = false;
  termios tio{};
  termios actual{};
  bool ok = ::isatty(fd) == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (ok) ok = exclusive = ::ioctl(fd, TIOCEXCL) == 0;
  if (ok) ok = ::tcgetattr(fd, &tio) == 0 && ApplyLineSettings(tio, settings);
  if (ok) ok = ::tcsetattr(fd, TCSANOW, &tio) == 0 && ::tcgetattr(fd, &actual) == 0;
  if (ok) ok = LineSettingsTookEffect(tio, actual);
  if (!ok) {
    if (exclusive) ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  socket_ = false;
  settings_ = settings;
  outputMayBePending_ = false;
  DiscardInput();
  return true;
}

bool SerialLine::OpenTcp(const std::string& host, std::uint16_t port) {
  Close();
  const int fd = ConnectTcp(host, port);
  if (fd < 0) return false;
  fd_ = fd;
  socket_ = true;
  settings_ = LineSettings{};  // the server's line speed is unknown; a drain paces by the default
  outputMayBePending_ = false;
  DiscardInput();
  return true;
}

void SerialLine::Close() {
  if (fd_ < 0) return;
  DiscardInput();
  DiscardPendingOutput();
  if (!socket_) ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the flock
  fd_ = -1;
}

bool SerialLine::Read(std::uint8_t* buffer, std::size_t size, const CommTimeouts& timeouts,
                      std::size_t& received) {
  received = 0;
  if (fd_ < 0) return false;
  ReadTimer timer(timeouts, size, Clock::now());
  bool hungUp = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer + received, size - received);
    const Clock::time_point now = Clock::now();
    if (n > 0) {
      received += static_cast<std::size_t>(n);
      timer.BytesArrived(now);
    } else if ((n < 0 && errno != EAGAIN && errno != EINTR) || (n == 0 && socket_)) {
      return false;  // on a socket, 0 means the peer closed the connection
    } else if (hungUp) {
      return false;  // the poll below saw a hang-up and there is nothing left to read
    }
    if (timer.Done(received, now)) return true;
    if (n > 0) continue;  // more may already be waiting

    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(timer.Wait(now)));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (watch.revents & POLLNVAL)) return false;
    hungUp = ready > 0 && (watch.revents & (POLLHUP | POLLERR));
  }
}

bool SerialLine::Write(const std::uint8_t* buffer, std::size_t size, const CommTimeouts& timeouts) {
  if (fd_ < 0) return false;
  const std::optional<Clock::time_point> deadline = WriteDeadline(timeouts, size, Clock::now());
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = WriteSome(buffer + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    std::optional<Clock::duration> wait;
    if (deadline) {
      wait = *deadline - Clock::now();
      if (*wait <= Clock::duration::zero()) break;
    }
    pollfd watch{fd_, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(wait));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
  }
  if (written == size) return true;
  outputMayBePending_ = true;
  DiscardPendingOutput();
  return false;
}

bool SerialLine::ReadUntil(std::uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                           std::size_t& received) {
  received = 0;
  if (fd_ < 0) return false;
  bool hungUp = false;
  while (received < size) {
    const ssize_t n = ::read(fd_, buffer + received, size - received);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
      continue;
    }
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || (n == 0 && socket_)) return false;
    if (hungUp) return false;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      // A device that hung up with nothing to read says so only to poll.
      pollfd watch{fd_, POLLIN, 0};
      if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return false;
      }
      return true;
    }
    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(deadline - now));
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (watch.revents & POLLNVAL)) return false;
    hungUp = ready > 0 && (watch.revents & (POLLHUP | POLLERR));
  }
  return true;
}

bool SerialLine::Drain(std::optional<Clock::time_point> deadline) {
  if (fd_ < 0) return false;
  // tcdrain() has no time-out; the output queue's fill level is watched instead. What is still
  // queued needs its wire time to leave, so the wait sleeps that long before it looks again,
  // and returns soon after the last byte went. Where the driver cannot tell the fill level,
  // tcdrain() is the only way left.
  for (;;) {
    int pending = 0;
    if (!PendingOutput(pending)) {
      if (socket_) return true;  // what the socket holds is the kernel's to send now
      break;
    }
    if (pending <= 0) return true;
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) {
      outputMayBePending_ = true;
      DiscardPendingOutput();
      return false;
    }
    pollfd watch{fd_, 0, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      outputMayBePending_ = true;
      DiscardPendingOutput();
      return false;
    }
    Clock::duration sleep =
        std::max<Clock::duration>(WireTime(settings_, pending), kShortestDrainStep);
    if (deadline) sleep = std::min(sleep, *deadline - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sleep).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ::nanosleep(&ts, nullptr);
  }
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) {
      outputMayBePending_ = true;
      DiscardPendingOutput();
      return false;
    }
  }
  return true;
}

void SerialLine::DiscardInput() {
  if (fd_ < 0) return;
  if (!socket_) {
    ::tcflush(fd_, TCIFLUSH);
    return;
  }
  std::uint8_t scrap[256];
  while (::recv(fd_, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {
  }
}

void SerialLine::DiscardPendingOutput() {
  if (fd_ >= 0 && outputMayBePending_) {
    if (socket_) {
      AbortConnection();
    } else {
      ::tcflush(fd_, TCOFLUSH);
    }
  }
  outputMayBePending_ = false;
}

void SerialLine::AbortConnection() {
  // A socket cannot take back what it holds: the connection is reset instead, which discards
  // it, so no half frame reaches the line later. The descriptor stays, as the port stays open
  // until Close, but names an unconnected socket now, on which every read and write fails.
  const linger reset{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  const int dead = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (dead >= 0 && ::dup3(dead, fd_, O_CLOEXEC) >= 0) {
    ::close(dead);
    return;
  }
  if (dead >= 0) ::close(dead);
  ::shutdown(fd_, SHUT_RDWR);
}

long SerialLine::WriteSome(const std::uint8_t* buffer, std::size_t size) {
  if (socket_) return ::send(fd_, buffer, size, MSG_NOSIGNAL);
  return ::write(fd_, buffer, size);
}

bool SerialLine::PendingOutput(int& pending) const {
  // On a socket, what the kernel has not sent yet; bytes sent but not yet acknowledged have
  // left, as bytes on a wire have.
  return ::ioctl(fd_, socket_ ? SIOCOUTQNSD : TIOCOUTQ, &pending) == 0;
}

}  // namespace kolvane
