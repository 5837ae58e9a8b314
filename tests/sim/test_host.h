// A bare client of the virtual bus's device, for what the link library cannot play: a line
// that loses bytes, a client that exits without ending its exclusive use. Everything else talks
// through LinkHost.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "link/codec/link_frame.h"
#include "tests/support/hang_limit.h"

namespace qlx::sim::test {

struct Answer {
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
};

// Opens the device as a serial client does: exclusive, raw. Frames are written and read as
// whole 8-byte blocks; a read gives up after its time-out and then clears the receive side.
class TestHost {
 public:
  explicit TestHost(const std::string& path);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  void SendRaw(const std::uint8_t* bytes, std::size_t length);
  void Send(std::uint8_t address, std::uint8_t code, std::uint16_t word1, std::uint16_t word2,
            std::int16_t checkMode);
  // The next frame within the time-out, or nothing. A frame that is sure to come is awaited
  // until the hang limit; a short time-out is for a frame that should not come.
  std::optional<kolvane::FrameBytes> ReadFrame(
      std::chrono::milliseconds timeout = qlx::test::kHangLimit);

  // One request and the answer accepted under checkMode, or nothing.
  std::optional<Answer> Exchange(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                                 std::uint16_t word2, std::int16_t checkMode = 0,
                                 std::chrono::milliseconds timeout = qlx::test::kHangLimit);

 private:
  int fd_ = -1;
};

}  // namespace qlx::sim::test
