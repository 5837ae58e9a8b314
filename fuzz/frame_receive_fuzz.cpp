// The library's receive path as a program uses it: RecivedData on a port opened with
// OpenComPath, over a pseudo-terminal, with the port's own read loop, time-outs, purge and check.
//
// Input: byte 0 picks the check mode, byte 1 the time-outs, then up to eight chunks, each a
// length byte (0..15) and that many bytes put on the line. Every chunk is fully in the port's
// input before RecivedData reads, so the outcome is exact: the first eight bytes are the frame,
// the rest is purged; fewer than eight fail.
#include <termios.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "fuzz/pty_line.h"
#include "kolvane.h"
#include "link/codec/link_frame.h"

namespace {

using qlx::fuzz::PutAll;
using qlx::fuzz::Queued;
using qlx::fuzz::WaitForInput;

constexpr std::uint32_t kMax = 0xFFFFFFFFU;

void SetTimeouts(std::uint8_t choice) {
  switch (choice % 4) {
    case 0: SetTimeCont(1, 0, 1, 5, 20); break;        // interval and a 1 ms total
    case 1: SetTimeCont(kMax, 0, 0, 5, 20); break;     // return at once with what is there
    case 2: SetTimeCont(kMax, kMax, 1, 5, 20); break;  // return on the first byte
    default: SetTimeCont(0, 1, 0, 5, 20); break;       // total only: 8 ms per frame
  }
}

std::int16_t CheckModeOf(std::uint8_t choice) {
  static constexpr std::int16_t kModes[] = {0, 1, -1, 0x7FFF};
  return kModes[choice % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qlx::fuzz::PtyLine& line = qlx::fuzz::OpenPortOnPty();
  if (size < 2) return 0;
  const std::int16_t mode = CheckModeOf(data[0]);
  SetTimeouts(data[1]);
  std::size_t at = 2;
  for (int chunk = 0; chunk < 8 && at < size; ++chunk) {
    const std::size_t wanted = data[at++] % 16;
    const std::size_t length = std::min<std::size_t>(wanted, size - at);
    const std::uint8_t* bytes = data + at;
    at += length;
    if (Queued(line) != 0) std::abort();  // the last read purged what it did not take
    PutAll(line.master, bytes, length);
    WaitForInput(line, static_cast<int>(length));

    std::uint16_t word1 = 0xA5A5, word2 = 0x5A5A;
    const int received = RecivedData(1, 0x0E, &word1, &word2, mode);

    // What the read must have taken: up to eight bytes, missing ones zero.
    kolvane::FrameBytes frame{};
    for (std::size_t i = 0; i < std::min<std::size_t>(length, 8); ++i) frame[i] = bytes[i];
    const bool matches = kolvane::CheckMatches(frame, mode);
    const bool complete = length >= 8;
    if (received != (complete && matches ? 1 : 0)) std::abort();
    const kolvane::FrameFields fields = kolvane::ParseFields(frame);
    if (received == 1 && (word1 != fields.word1 || word2 != fields.word2)) std::abort();
    if (received == 0 && (word1 != 0xA5A5 || word2 != 0x5A5A)) std::abort();
    if (ParityCheck() != (matches ? 1 : 0)) std::abort();
    // A frame passes its check exactly when it is the frame built from its own fields.
    const kolvane::FrameBytes rebuilt =
        kolvane::BuildFrame(frame[0], frame[1], fields.word1, fields.word2, mode);
    if ((rebuilt == frame) != matches) std::abort();
  }
  // Leave the line empty for the next input.
  ::tcflush(line.slave, TCIFLUSH);
  return 0;
}
