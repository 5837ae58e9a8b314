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
#include <string>
#include <utility>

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

// Why open() refused a device, in terms a person can act on.
PortStatus OpenRefused(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return Failed(KOLVANE_ERR_NO_DEVICE, "no such device", error);
    case EACCES:
    case EPERM:
      return Failed(KOLVANE_ERR_PERMISSION_DENIED,
                    "permission denied: add the user to the device's group (usually dialout)");
    // The holder set exclusive use (TIOCEXCL), which refuses every other open but root's.
    case EBUSY: return Failed(KOLVANE_ERR_IN_USE, "in use by another program", error);
    case EISDIR: return Failed(KOLVANE_ERR_NOT_SERIAL, "not a serial device", error);
    default: return Failed(KOLVANE_ERR_SYSTEM, "cannot open the device", error);
  }
}

// Makes sure `fd` is a terminal and holds it for this process alone: its lock, which programs
// that hold a port for themselves take (root meets it too), and exclusive use.
PortStatus TakeForThisProcess(int fd, bool& exclusive) {
  if (::isatty(fd) != 1) return Failed(KOLVANE_ERR_NOT_SERIAL, "not a serial device");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Failed(KOLVANE_ERR_IN_USE, "in use by another program");
    }
    return Failed(KOLVANE_ERR_SYSTEM, "cannot lock the device", errno);
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    return Failed(KOLVANE_ERR_SYSTEM, "cannot take the device for exclusive use", errno);
  }
  exclusive = true;
  return {};
}

// Raw mode with `settings`, checked against what the device then really has.
PortStatus Configure(int fd, const LineSettings& settings) {
  constexpr const char* kNotTaken =
      "the device does not take these line settings: baud rate, data bits, parity or stop bits";
  termios tio{};
  termios actual{};
  if (::tcgetattr(fd, &tio) != 0) {
    return Failed(KOLVANE_ERR_SYSTEM, "cannot read the line settings", errno);
  }
  if (!ApplyLineSettings(tio, settings)) return Failed(KOLVANE_ERR_UNSUPPORTED_SETTING, kNotTaken);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    if (errno == EINVAL) return Failed(KOLVANE_ERR_UNSUPPORTED_SETTING, kNotTaken, errno);
    return Failed(KOLVANE_ERR_SYSTEM, "cannot set the line settings", errno);
  }
  if (::tcgetattr(fd, &actual) != 0) {
    return Failed(KOLVANE_ERR_SYSTEM, "cannot read the line settings", errno);
  }
  if (!LineSettingsTookEffect(tio, actual)) {
    return Failed(KOLVANE_ERR_UNSUPPORTED_SETTING, kNotTaken);
  }
  return {};
}

}  // namespace

PortStatus SerialLine::Open(const std::string& path, const LineSettings& settings) {
  Close();
  std::string name = path;  // before the device is taken: nothing after that may throw
  // Non-blocking: opening must not wait for a modem carrier, and reads and writes are timed by
  // the poll loops below.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenRefused(errno);

  bool exclusive = false;
  PortStatus status = TakeForThisProcess(fd, exclusive);
  if (status.Ok()) status = Configure(fd, settings);
  if (!status.Ok()) {
    if (exclusive) ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return status;
  }
  fd_ = fd;
  socket_ = false;
  name_ = std::move(name);
  settings_ = settings;
  outputMayBePending_ = false;
  DiscardInput();
  return {};
}

PortStatus SerialLine::OpenTcp(const std::string& host, std::uint16_t port) {
  Close();
  std::string name = TcpPeerName(host, port);
  int fd = -1;
  const PortStatus status = ConnectTcp(host, port, fd);
  if (!status.Ok()) return status;
  fd_ = fd;
  socket_ = true;
  name_ = std::move(name);
  settings_ = LineSettings{};  // the server's line speed is unknown; a drain paces by the default
  outputMayBePending_ = false;
  DiscardInput();
  return {};
}

void SerialLine::Close() {
  if (fd_ < 0) return;
  DiscardInput();
  DiscardPendingOutput();
  if (!socket_) ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the flock
  fd_ = -1;
  name_.clear();
}

PortStatus SerialLine::Read(std::uint8_t* buffer, std::size_t size, const CommTimeouts& timeouts,
                            std::size_t& received) {
  received = 0;
  if (fd_ < 0) return Failed(KOLVANE_ERR_NOT_OPEN, "no port is open");
  ReadTimer timer(timeouts, size, Clock::now());
  bool hungUp = false;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer + received, size - received);
    const Clock::time_point now = Clock::now();
    if (n > 0) {
      received += static_cast<std::size_t>(n);
      timer.BytesArrived(now);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return Lost(errno);
    } else if ((n == 0 && socket_) || hungUp) {
      // On a socket, 0 means the peer closed the connection; after a hang-up that poll saw,
      // there is nothing left to read.
      return Lost();
    }
    if (timer.Done(received, now)) return {};
    if (n > 0) continue;  // more may already be waiting

    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(timer.Wait(now)));
    if (ready < 0 && errno != EINTR) return Lost(errno);
    if (ready > 0 && (watch.revents & POLLNVAL)) return Lost();
    hungUp = ready > 0 && (watch.revents & (POLLHUP | POLLERR));
  }
}

PortStatus SerialLine::Write(const std::uint8_t* buffer, std::size_t size,
                             const CommTimeouts& timeouts) {
  if (fd_ < 0) return Failed(KOLVANE_ERR_NOT_OPEN, "no port is open");
  const std::optional<Clock::time_point> deadline = WriteDeadline(timeouts, size, Clock::now());
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = WriteSome(buffer + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return GiveUpWrite(Lost(errno));
    std::optional<Clock::duration> wait;
    if (deadline) {
      wait = *deadline - Clock::now();
      if (*wait <= Clock::duration::zero()) {
        return GiveUpWrite(
            Failed(KOLVANE_ERR_TIMED_OUT, "the port took no more bytes within the write time-out"));
      }
    }
    pollfd watch{fd_, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(wait));
    if (ready < 0 && errno != EINTR) return GiveUpWrite(Lost(errno));
    if (ready > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL))) return GiveUpWrite(Lost());
  }
  return {};
}

PortStatus SerialLine::ReadUntil(std::uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                                 std::size_t& received) {
  received = 0;
  if (fd_ < 0) return Failed(KOLVANE_ERR_NOT_OPEN, "no port is open");
  bool hungUp = false;
  while (received < size) {
    const ssize_t n = ::read(fd_, buffer + received, size - received);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return Lost(errno);
    if ((n == 0 && socket_) || hungUp) return Lost();
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      // A device that hung up with nothing to read says so only to poll.
      pollfd watch{fd_, POLLIN, 0};
      if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return Lost();
      }
      return {};
    }
    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, PollTimeout(deadline - now));
    if (ready < 0 && errno != EINTR) return Lost(errno);
    if (ready > 0 && (watch.revents & POLLNVAL)) return Lost();
    hungUp = ready > 0 && (watch.revents & (POLLHUP | POLLERR));
  }
  return {};
}

PortStatus SerialLine::Drain(std::optional<Clock::time_point> deadline) {
  if (fd_ < 0) return Failed(KOLVANE_ERR_NOT_OPEN, "no port is open");
  // tcdrain() has no time-out; the output queue's fill level is watched instead. What is still
  // queued needs its wire time to leave, so the wait sleeps that long before it looks again,
  // and returns soon after the last byte went. Where the driver cannot tell the fill level,
  // tcdrain() is the only way left.
  for (;;) {
    int pending = 0;
    if (!PendingOutput(pending)) {
      if (socket_) return {};  // what the socket holds is the kernel's to send now
      break;
    }
    if (pending <= 0) return {};
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) {
      return GiveUpWrite(Failed(KOLVANE_ERR_TIMED_OUT,
                                "the written bytes could not leave within the write time-out"));
    }
    pollfd watch{fd_, 0, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      return GiveUpWrite(Lost());
    }
    Clock::duration sleep =
        std::max<Clock::duration>(WireTime(settings_, pending), kShortestDrainStep);
    if (deadline) sleep = std::min(sleep, *deadline - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sleep).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    ::nanosleep(&ts, nullptr);
  }
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) return GiveUpWrite(Lost(errno));
  }
  return {};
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

PortStatus SerialLine::Lost(int systemError) const {
  return Failed(KOLVANE_ERR_PORT_LOST,
                socket_ ? "the connection was closed or lost: the server stopped, or the network "
                          "failed"
                        : "the device failed or went away: unplugged, or its other end closed",
                systemError);
}

PortStatus SerialLine::GiveUpWrite(PortStatus why) {
  outputMayBePending_ = true;
  DiscardPendingOutput();
  return why;
}

bool SerialLine::PendingOutput(int& pending) const {
  // On a socket, what the kernel has not sent yet; bytes sent but not yet acknowledged have
  // left, as bytes on a wire have.
  return ::ioctl(fd_, socket_ ? SIOCOUTQNSD : TIOCOUTQ, &pending) == 0;
}

}  // namespace kolvane
