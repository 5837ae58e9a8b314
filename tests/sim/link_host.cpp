/*
 * Wraps libkolvane's library-wide serial calls in a class whose lifetime covers one open device.
 * The constructor initializes the library and opens the path, and the destructor closes the port
 * and shuts the library down, so only one LinkHost can be alive at a time. Every read first sets
 * the library's time-outs through ReadWithin. Exchange sends with SendData and decodes the answer
 * with RecivedData, while ReadFrame and SendExpectingSilence return the raw eight bytes.
 */
#include "tests/sim/link_host.h"

#include <stdexcept>

#include "kolvane.h"

namespace qlx::sim::test {
namespace {

// Reads end after `timeout` in all, or 100 ms after the last byte.
void ReadWithin(std::chrono::milliseconds timeout) {
  // The time-out is a library setting rather than a per-call argument, so each read sets it again
  // before reading.
  SetTimeCont(100, 0, static_cast<std::uint32_t>(timeout.count()), 5, 20);
}

}  // namespace

LinkHost::LinkHost(const std::string& path) {
  InitLib();
  // OpenComPath reports success as 1. On failure the library is shut down before throwing, because
  // no destructor runs for a constructor that throws.
  if (OpenComPath(path.c_str(), 115200, 8, 0, 0) != 1) {
    ExitLib();
    throw std::runtime_error("OpenComPath failed on " + path);
  }
}

LinkHost::~LinkHost() {
  CloseCom();
  ExitLib();
}

void LinkHost::Send(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                    std::uint16_t word2, std::int16_t checkMode) {
  if (SendData(address, code, word1, word2, checkMode) != 1)
    throw std::runtime_error("SendData failed");
}

std::optional<kolvane::FrameBytes> LinkHost::ReadFrame(std::chrono::milliseconds timeout) {
  ReadWithin(timeout);
  kolvane::FrameBytes frame{};
  std::uint32_t count = 0;
  // A failed read, or one that yields fewer bytes than a whole frame, gives nothing rather than a
  // partial frame.
  if (ReadCom(frame.data(), &count) != 1 || count < frame.size()) return std::nullopt;
  return frame;
}

std::optional<Answer> LinkHost::Exchange(std::uint8_t address, std::uint8_t code,
                                         std::uint16_t word1, std::uint16_t word2,
                                         std::int16_t checkMode,
                                         std::chrono::milliseconds timeout) {
  Send(address, code, word1, word2, checkMode);
  ReadWithin(timeout);
  Answer answer;
  if (RecivedData(address, code, &answer.word1, &answer.word2, checkMode) != 1) return std::nullopt;
  return answer;
}

std::optional<kolvane::FrameBytes> LinkHost::SendExpectingSilence(std::uint8_t address,
                                                                  std::uint8_t code,
                                                                  std::uint16_t word1,
                                                                  std::uint16_t word2,
                                                                  std::int16_t checkMode) {
  Send(address, code, word1, word2, checkMode);
  // Waits a fixed 150 ms, and anything that arrives in that time is returned, so the caller can
  // see that something answered when nothing should have.
  return ReadFrame(std::chrono::milliseconds(150));
}

}  // namespace qlx::sim::test
