// A pseudo-terminal whose slave end is the library's port and whose master end plays the drive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/hang_limit.h"

namespace kolvane_test {

using Bytes = std::vector<std::uint8_t>;
using qlx::test::kHangLimit;
using std::chrono::milliseconds;

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& Path() const { return path_; }
  int Master() const { return master_; }
  // The slave descriptor openpty() returned: shares the line settings and the input queue with
  // the library's descriptor, so tests can look at both.
  int Slave() const { return slave_; }

  // Reads from the master until `count` bytes came or `timeout` passed.
  Bytes Read(std::size_t count, milliseconds timeout = kHangLimit) const;
  // Takes whatever the master has right now.
  Bytes ReadAvailable() const;
  void Write(const Bytes& bytes) const;
  // The drive end goes away, as when a USB adapter is pulled.
  void CloseMaster();
  // Writes from the master and waits until the bytes are in the slave's input queue, so a read
  // that starts now finds them whatever the time-outs.
  void Deliver(const Bytes& bytes) const;

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Runs a drive script on its own thread against the master end; joined on destruction.
class Peer {
 public:
  explicit Peer(std::function<void()> script) : thread_(std::move(script)) {}
  ~Peer() {
    if (thread_.joinable()) thread_.join();
  }
  void Join() { thread_.join(); }

 private:
  std::thread thread_;
};

// Tells a peer that the host's read has returned. A peer waits for it with a safety limit, so a
// read that wrongly keeps waiting still ends, with more bytes than the time-out allowed.
class Signal {
 public:
  void Raise() { promise_.set_value(); }
  void Wait(milliseconds limit = kHangLimit) { (void)future_.wait_for(limit); }

 private:
  std::promise<void> promise_;
  std::shared_future<void> future_{promise_.get_future().share()};
};

// Tries to open and lock `path` the way a second user of the device would.
bool CanTakeDevice(const std::string& path);

Bytes Frame(std::uint8_t address, std::uint8_t code, std::uint16_t word1, std::uint16_t word2,
            std::int16_t checkMode);

std::string Hex(const Bytes& bytes);

}  // namespace kolvane_test
