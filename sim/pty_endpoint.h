// The drive end of the virtual line: a pseudo-terminal master whose slave device clients open
// as a serial port. The slave is not held open here, so a client's exclusive use (TIOCEXCL)
// ends with its close and the next client can open the device; while no client has it open
// the master reports a hang-up, and an inotify watch on the device wakes us at the next open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qlx::sim {

class PtyEndpoint {
 public:
  // Creates the pseudo-terminal (raw, 8 bits, bytes pass unchanged) and, when linkPath is not
  // empty, a symbolic link to its device. Throws std::runtime_error on failure.
  explicit PtyEndpoint(const std::string& linkPath);
  ~PtyEndpoint();
  PtyEndpoint(const PtyEndpoint&) = delete;
  PtyEndpoint& operator=(const PtyEndpoint&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }
  // Readable when a client opens the device again; -1 without inotify.
  int OpenWatchFd() const { return watch_; }

  // Non-blocking read. Returns the byte count, 0 when nothing is there, -1 when no client has
  // the device open (the caller then waits on OpenWatchFd, or polls again later).
  long Read(std::uint8_t* buffer, std::size_t size);
  // Writes all bytes (the master never blocks for long: the slave's input queue is large).
  bool Write(const std::uint8_t* data, std::size_t size);
  // Empties the watch after a wake-up.
  void DrainWatch();

 private:
  int master_ = -1;
  int watch_ = -1;
  std::string slavePath_;
  std::string linkPath_;
};

}  // namespace qlx::sim
