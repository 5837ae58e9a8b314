// The drive end of the virtual line: a pseudo-terminal master whose slave device clients open
// as a serial port.
//
// We hold the slave open ourselves, so the device and its raw settings persist while clients
// come and go. A client's exclusive use (TIOCEXCL) lives on the device, not on its descriptor;
// on a real port it ends when the last descriptor closes, but here the master keeps the device
// alive, so a client that closes without clearing it would lock every later non-root client
// out. An inotify watch on the device tells us when a client closed; we then clear the
// exclusive flag through our own descriptor, as the end of a real port's last open would.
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
  // Readable when clients opened or closed the device; -1 without inotify.
  int WatchFd() const { return watch_; }

  // Non-blocking read: the byte count, 0 when nothing is there.
  long Read(std::uint8_t* buffer, std::size_t size);
  // Writes all bytes; false when the line refused them.
  bool Write(const std::uint8_t* data, std::size_t size);
  // Reads the watch; when the last thing that happened was a client closing the device,
  // ends the exclusive use it left behind.
  void HandleWatch();

 private:
  int master_ = -1;
  int slave_ = -1;
  int watch_ = -1;
  std::string slavePath_;
  std::string linkPath_;
};

}  // namespace qlx::sim
