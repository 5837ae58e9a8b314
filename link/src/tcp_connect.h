// A TCP connection to a network serial server (ser2net's raw mode, a serial device server):
// the bytes of the socket are the bytes of the serial line behind it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "link/src/port_status.h"

namespace kolvane {

// How long one address of the host may take to accept the connection.
inline constexpr std::chrono::milliseconds kTcpConnectTimeout{3000};

// Once the peer stops acknowledging what we sent for this long, or stops answering keep-alive
// probes, the connection counts as dropped and every read and write on it fails.
inline constexpr std::chrono::milliseconds kTcpDeadPeerTimeout{5000};

// How long a new connection is watched for a server that closes it at once.
inline constexpr std::chrono::milliseconds kTcpRefusalWatch{100};

// Resolves `host` (a name, an IPv4 address or an IPv6 address without brackets) with the
// numeric `port` and connects to the first address that accepts within kTcpConnectTimeout.
// The socket is non-blocking and close-on-exec, sends each write at once (no Nagle delay) and
// notices a dead peer (keep-alive and user time-out). Gives the descriptor in `fd`, or -1 and
// why: an unknown or unreachable host, nobody listening, no answer in time (of all addresses
// tried, the one that came closest), or KOLVANE_ERR_SERVER_CLOSED when the server closed the
// connection within kTcpRefusalWatch of accepting it (its line is taken).
PortStatus ConnectTcp(const std::string& host, std::uint16_t port, int& fd);

// "host:port" for messages, an IPv6 address in brackets.
std::string TcpPeerName(const std::string& host, std::uint16_t port);

}  // namespace kolvane
