/*
 * Drives the virtual bus's device directly as a raw, exclusive serial client. The constructor
 * opens and locks the device and sets it raw at 115200 baud. Send builds a frame with the link
 * library's builder and writes it whole. ReadFrame gathers one frame's worth of bytes until its
 * deadline, and Exchange pairs the two, keeping only an answer whose check matches checkMode. Each
 * read ends by flushing the receive side, so bytes left from a partial or late frame do not start
 * the next read.
 */
#include "tests/sim/test_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qlx::sim::test {

using Clock = std::chrono::steady_clock;

TestHost::TestHost(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  // TIOCEXCL refuses further opens of the terminal, and the non-blocking flock fails at once if
  // another holder has the lock. Either refusal closes the descriptor before throwing, because the
  // destructor does not run for a constructor that throws.
  if (ioctl(fd_, TIOCEXCL) != 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    throw std::runtime_error(path + " is in use");
  }
  termios settings{};
  tcgetattr(fd_, &settings);
  cfmakeraw(&settings);
  cfsetspeed(&settings, B115200);
  tcsetattr(fd_, TCSANOW, &settings);
  // Drops whatever the device held before this client opened it, so the first read sees only
  // answers to this client's requests.
  tcflush(fd_, TCIFLUSH);
}

// Closes without clearing exclusive use first, as a client that simply exits would.
TestHost::~TestHost() { close(fd_); }

void TestHost::SendRaw(const std::uint8_t* bytes, std::size_t length) {
  // A short write counts as a failure just like an error; a frame goes out in a single write or
  // not at all.
  if (write(fd_, bytes, length) != static_cast<ssize_t>(length)) {
    throw std::runtime_error("write to the bus failed");
  }
}

void TestHost::Send(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                    std::uint16_t word2, std::int16_t checkMode) {
  const kolvane::FrameBytes frame = kolvane::BuildFrame(address, code, word1, word2, checkMode);
  SendRaw(frame.data(), frame.size());
}

std::optional<kolvane::FrameBytes> TestHost::ReadFrame(std::chrono::milliseconds timeout) {
  kolvane::FrameBytes frame{};
  std::size_t filled = 0;
  const auto deadline = Clock::now() + timeout;
  while (filled < frame.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The time left is recomputed on each pass, so partial reads and interrupted polls do not
    // stretch the wait beyond the deadline.
    if (left.count() <= 0) break;
    pollfd readable{fd_, POLLIN, 0};
    // A poll that times out or fails goes back to the deadline check without reading.
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(fd_, frame.data() + filled, frame.size() - filled);
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  // Flushes even after a full frame, so anything that arrived beyond this frame's bytes is
  // dropped.
  tcflush(fd_, TCIFLUSH);
  if (filled < frame.size()) return std::nullopt;
  return frame;
}

std::optional<Answer> TestHost::Exchange(std::uint8_t address, std::uint8_t code,
                                         std::uint16_t word1, std::uint16_t word2,
                                         std::int16_t checkMode,
                                         std::chrono::milliseconds timeout) {
  Send(address, code, word1, word2, checkMode);
  const std::optional<kolvane::FrameBytes> frame = ReadFrame(timeout);
  // A missing frame and one whose check fails under checkMode both give nothing, so a caller
  // cannot tell a silent device from a rejected answer.
  if (!frame || !kolvane::CheckMatches(*frame, checkMode)) return std::nullopt;
  const kolvane::FrameFields fields = kolvane::ParseFields(*frame);
  return Answer{fields.word1, fields.word2};
}

}  // namespace qlx::sim::test
