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

// Why a connect failed, in terms a person can act on.
PortStatus ConnectRefused(int error) {
  switch (error) {
    case ECONNREFUSED:
      return Failed(KOLVANE_ERR_CONNECTION_REFUSED,
                    "connection refused: no server listens on that port");
    case ETIMEDOUT:
      return Failed(KOLVANE_ERR_TIMED_OUT,
                    "no answer from the host: it is off, or a firewall drops the connection",
                    error);
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
      return Failed(KOLVANE_ERR_HOST_UNREACHABLE, "the host cannot be reached from here", error);
    default: return Failed(KOLVANE_ERR_SYSTEM, "cannot connect", error);
  }
}

// Of two failed addresses, the one that says more: a host that refused was there, a host that
// did not answer may be, an address this machine cannot reach says least.
int Telling(const PortStatus& status) {
  switch (status.reason) {
    case KOLVANE_ERR_CONNECTION_REFUSED: return 3;
    case KOLVANE_ERR_TIMED_OUT: return 2;
    case KOLVANE_ERR_HOST_UNREACHABLE: return 1;
    default: return 0;
  }
}

// Waits for a non-blocking connect to finish, at most until `deadline`.
PortStatus FinishConnect(int fd, Clock::time_point deadline) {
  short revents = 0;
  const int ready = PollUntil(fd, POLLOUT, deadline, revents);
  if (ready < 0) return Failed(KOLVANE_ERR_SYSTEM, "cannot connect", errno);
  if (ready == 0) {
    return Failed(KOLVANE_ERR_TIMED_OUT,
                  "no answer from the host within 3 s: it is off, or a firewall drops the "
                  "connection");
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
    return Failed(KOLVANE_ERR_SYSTEM, "cannot connect", errno);
  }
  return error == 0 ? PortStatus{} : ConnectRefused(error);
}

// True when the server closes the connection it just accepted: ser2net does so (after saying
// "Port already in use") when its line has a client already.
bool ClosedAtOnce(int fd) {
  short revents = 0;
  return PollUntil(fd, POLLRDHUP, Clock::now() + kTcpRefusalWatch, revents) > 0 &&
         (revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

PortStatus ConnectTo(const addrinfo& address, int& fd) {
  fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                address.ai_protocol);
  if (fd < 0) return ConnectRefused(errno);
  const Clock::time_point deadline = Clock::now() + kTcpConnectTimeout;
  PortStatus status;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    // An interrupted connect goes on in the background, as one in progress does.
    status = errno == EINPROGRESS || errno == EINTR ? FinishConnect(fd, deadline)
                                                    : ConnectRefused(errno);
  }
  if (!status.Ok()) {
    ::close(fd);
    fd = -1;
  }
  return status;
}

// Why a host name did not resolve.
PortStatus Unresolved(int code) {
  if (code == EAI_SYSTEM) return Failed(KOLVANE_ERR_SYSTEM, "cannot resolve the host", errno);
  PortStatus status{KOLVANE_ERR_HOST_UNKNOWN, "unknown host", 0, code};
  if (code == EAI_MEMORY) status.reason = KOLVANE_ERR_SYSTEM;
  return status;
}

void PrepareForFrames(int fd) {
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
}

}  // namespace

PortStatus ConnectTcp(const std::string& host, std::uint16_t port, int& fd) {
  fd = -1;
  if (host.empty()) return Failed(KOLVANE_ERR_BAD_ARGUMENT, "no host given");
  if (port == 0) return Failed(KOLVANE_ERR_BAD_ARGUMENT, "TCP port 0 is no port");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is a number: no lookup of service names. Every address is tried in turn, so
  // one of a family the machine cannot reach only costs its failed attempt.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int resolved = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (resolved != 0) return Unresolved(resolved);
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

  PortStatus closest = Failed(KOLVANE_ERR_HOST_UNKNOWN, "the host has no address");
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const PortStatus status = ConnectTo(*address, fd);
    if (!status.Ok()) {
      if (address == found || Telling(status) > Telling(closest)) closest = status;
      continue;
    }
    PrepareForFrames(fd);
    if (ClosedAtOnce(fd)) {
      ::close(fd);
      fd = -1;
      return Failed(KOLVANE_ERR_SERVER_CLOSED,
                    "the server closed the connection at once: its line is in use by another "
                    "client");
    }
    return {};
  }
  return closest;
}

std::string TcpPeerName(const std::string& host, std::uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace kolvane
