#include "link/src/tcp_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace kolvane {
namespace {

using Clock = std::chrono::steady_clock;

void SetOption(int fd, int level, int name, int value) {
  (void)::setsockopt(fd, level, name, &value, sizeof value);
}

// Polls `fd` for `events` until `deadline`, through interruptions: 1 with `revents` set, 0 at
// the deadline, -1 on an error.
int PollUntil(int fd, short events, Clock::time_point deadline, short& revents) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    pollfd watch{fd, events, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    revents = watch.revents;
    return ready;
  }
}

// Waits for a non-blocking connect to finish, at most until `deadline`.
bool FinishConnect(int fd, Clock::time_point deadline) {
  short revents = 0;
  if (PollUntil(fd, POLLOUT, deadline, revents) <= 0) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// True when the server closes the connection it just accepted: ser2net does so (after saying
// "Port already in use") when its line has a client already.
bool ClosedAtOnce(int fd) {
  short revents = 0;
  return PollUntil(fd, POLLRDHUP, Clock::now() + kTcpRefusalWatch, revents) > 0 &&
         (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int ConnectTo(const addrinfo& address) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) return -1;
  const Clock::time_point deadline = Clock::now() + kTcpConnectTimeout;
  // An interrupted connect goes on in the background, as one in progress does.
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 &&
      !((errno == EINPROGRESS || errno == EINTR) && FinishConnect(fd, deadline))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int ConnectTcp(const std::string& host, std::uint16_t port) {
  if (host.empty() || port == 0) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is a number: no lookup of service names. Every address is tried in turn, so
  // one of a family the machine cannot reach only costs its failed attempt.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const int fd = ConnectTo(*address);
    if (fd < 0) continue;
    // A frame is one small write that must leave at once; the answer is awaited right after.
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    // A peer that vanished without closing (cable, power, server crash) is noticed: unacknowledged
    // data fails the socket after the user time-out, and an idle line is probed.
    const int deadSeconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(kTcpDeadPeerTimeout).count());
    SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(kTcpDeadPeerTimeout.count()));
    SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, deadSeconds);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 1);
    SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3);
    if (ClosedAtOnce(fd)) {
      ::close(fd);
      errno = EBUSY;
      return -1;
    }
    return fd;
  }
  return -1;
}

}  // namespace kolvane
