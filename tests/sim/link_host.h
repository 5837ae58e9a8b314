// The host side of the protocol tests, through libkolvane as the console talks to drives.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "link/codec/link_frame.h"
#include "tests/sim/test_host.h"
#include "tests/support/hang_limit.h"

namespace qlx::sim::test {

// Opens the device with OpenComPath (exclusive, raw, 115200 8N1); one per process at a time.
class LinkHost {
 public:
  explicit LinkHost(const std::string& path);
  ~LinkHost();
  LinkHost(const LinkHost&) = delete;
  LinkHost& operator=(const LinkHost&) = delete;

  void Send(std::uint8_t address, std::uint8_t code, std::uint16_t word1, std::uint16_t word2,
            std::int16_t checkMode);
  // The next 8 bytes as they arrived (ReadCom), or nothing when fewer came in time. A frame
  // that is sure to come is awaited until the hang limit; a short time-out is for a frame that
  // should not come.
  std::optional<kolvane::FrameBytes> ReadFrame(
      std::chrono::milliseconds timeout = qlx::test::kHangLimit);
  // SendData, then RecivedData under checkMode.
  std::optional<Answer> Exchange(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                                 std::uint16_t word2, std::int16_t checkMode = 0,
                                 std::chrono::milliseconds timeout = qlx::test::kHangLimit);
  // A request expected to stay unanswered: waits a short while for a (wrong) answer.
  std::optional<kolvane::FrameBytes> SendExpectingSilence(std::uint8_t address, std::uint8_t code,
                                                          std::uint16_t word1, std::uint16_t word2,
                                                          std::int16_t checkMode);
};

}  // namespace qlx::sim::test
