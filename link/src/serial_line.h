// One serial device opened through termios for exclusive, raw, time-limited 8-byte traffic.
// Every operation that can fail says why (PortStatus), in the terms of LastComError().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "link/src/comm_timeouts.h"
#include "link/src/line_settings.h"
#include "link/src/port_status.h"

namespace kolvane {

class SerialLine {
 public:
  SerialLine() = default;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;
  ~SerialLine() { Close(); }

  // Opens the terminal device at `path` for this process alone (TIOCEXCL and flock, so a second
  // open from any process fails), sets raw mode and `settings`, and clears stale input.
  PortStatus Open(const std::string& path, const LineSettings& settings);

  // Connects to a network serial server in raw TCP mode instead (see tcp_connect.h). Reads,
  // writes and time-outs then work as on a device; the peer closing the connection is a device
  // failure, and a write that cannot leave in time shuts the connection down.
  PortStatus OpenTcp(const std::string& host, std::uint16_t port);

  // Clears pending input (and output still pending from a failed write), then releases the device.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // The device path or "host:port" of the open port, for messages; empty when none is open.
  const std::string& Name() const { return name_; }

  // Reads up to `size` bytes under the read time-outs; `received` tells how many came. Fails only
  // when the device failed (gone, hung up), not on a time-out.
  PortStatus Read(std::uint8_t* buffer, std::size_t size, const CommTimeouts& timeouts,
                  std::size_t& received);

  // Writes all `size` bytes within the write time-out. On failure whatever part is still queued is
  // discarded, so a half frame never reaches the line later.
  PortStatus Write(const std::uint8_t* buffer, std::size_t size, const CommTimeouts& timeouts);

  // Reads what arrives, up to `size` bytes, until `deadline`; `received` tells how many came.
  // Bytes beyond are left for the next read. Fails only when the device failed.
  PortStatus ReadUntil(std::uint8_t* buffer, std::size_t size,
                       std::chrono::steady_clock::time_point deadline, std::size_t& received);

  // Waits until written bytes have left the port, at most until `deadline` (none: no limit).
  // A line that cannot send (flow control holding it, a stuck adapter) then fails instead of
  // hanging, and what is still queued is discarded.
  PortStatus Drain(std::optional<std::chrono::steady_clock::time_point> deadline);

  void DiscardInput();

 private:
  void DiscardPendingOutput();
  // Ends a TCP connection at once, dropping what it still holds to send.
  void AbortConnection();
  // write(), or send() without SIGPIPE on a socket whose peer went away.
  long WriteSome(const std::uint8_t* buffer, std::size_t size);
  // Bytes written but not yet sent out; false when the port cannot tell.
  bool PendingOutput(int& pending) const;
  // The port failed under a read or write: the device went away, or the connection ended.
  PortStatus Lost(int systemError = 0) const;
  // A write that could not leave in time: its rest is discarded.
  PortStatus GiveUpWrite(PortStatus why);

  int fd_ = -1;
  bool socket_ = false;  // a TCP connection rather than a terminal device
  std::string name_;
  LineSettings settings_;  // as opened; a drain sleeps for the wire time of what is queued
  // Set when a write failed part-way. Output is discarded only then: after a completed drain
  // there is nothing of ours left, and on a pseudo-terminal discarding output would also discard
  // what the peer has not read yet.
  bool outputMayBePending_ = false;
};

}  // namespace kolvane
