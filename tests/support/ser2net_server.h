// A real ser2net (Debian's ser2net, which scripts/setup installs) serving one serial device in
// raw TCP mode on 127.0.0.1, for tests and benchmarks of the network path. It runs in the
// foreground with a YAML configuration of its own in a temporary folder, on a free port, and is
// started and stopped by its process id.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace qlx::test {

class Ser2netServer {
 public:
  // Serves `device` (115200 8N1) on a free port of 127.0.0.1 and returns once it listens.
  // With `charDelay` (ser2net's default) it waits about a millisecond after the last byte
  // from the device before it sends them on; without, it sends them at once. Throws
  // std::runtime_error with a reason (ser2net missing, it did not start).
  explicit Ser2netServer(const std::string& device, bool charDelay = true);
  // Stops it (SIGTERM, then SIGKILL when it lingers) and removes its folder.
  ~Ser2netServer();
  Ser2netServer(const Ser2netServer&) = delete;
  Ser2netServer& operator=(const Ser2netServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // tcp://127.0.0.1:PORT, as the console's port field and qlxctl --port take it.
  std::string Url() const;
  pid_t Pid() const { return pid_; }

  // Kills the server at once (SIGKILL): its connections drop without a word.
  void Kill();

  // The server's own output, for failure messages.
  std::string Log() const;

 private:
  bool StartOn(const std::string& program, const std::string& device, std::uint16_t port,
               bool charDelay);
  void Reap(int signal);

  std::filesystem::path folder_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// Where ser2net is (PATH, then the sbin folders a non-root PATH lacks); empty when missing.
std::string FindSer2net();

}  // namespace qlx::test
