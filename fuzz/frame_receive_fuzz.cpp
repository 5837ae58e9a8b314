// The library's receive path as a program uses it: RecivedData on a port opened with
// OpenComPath, over a pseudo-terminal, with the port's own read loop, time-outs, purge and check.
//
// Input: byte 0 picks the check mode, byte 1 the time-outs, then up to eight chunks, each a
// length byte (0..15) and that many bytes put on the line. Every chunk is fully in the port's
// input before RecivedData reads, so the outcome is exact: the first eight bytes are the frame,
// the rest is purged; fewer than eight fail.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "kolvane.h"
#include "link_frame.h"

namespace {

constexpr std::uint32_t kMax = 0xFFFFFFFFU;

struct Line {
  int master = -1;
  int slave = -1;  // our own descriptor of the device, to see what is in its input queue
};

const Line& OpenLine() {
  static const Line line = [] {
    Line opened;
    char name[128] = {};
    if (::openpty(&opened.master, &opened.slave, name, nullptr, nullptr) != 0) std::abort();
    InitLib();
    if (OpenComPath(name, 115200, 8, 0, 0) != 1) std::abort();
    return opened;
  }();
  return line;
}

// Puts bytes on the line, whatever signals libFuzzer's timers send meanwhile.
void Put(int fd, const std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

int Queued(int fd) {
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) != 0) std::abort();
  return count;
}

// Waits until the device holds `count` input bytes.
void WaitForInput(const Line& line, int count) {
  for (int spin = 0; Queued(line.slave) < count; ++spin) {
    if (spin > 100000) std::abort();
    std::this_thread::yield();
  }
}

void SetTimeouts(std::uint8_t choice) {
  switch (choice % 4) {
    case 0: SetTimeCont(1, 0, 1, 5, 20); break;     // interval and a 1 ms total
    case 1: SetTimeCont(kMax, 0, 0, 5, 20); break;  // return at once with what is there
    case 2: SetTimeCont(kMax, kMax, 1, 5, 20); break;  // return on the first byte
    default: SetTimeCont(0, 1, 0, 5, 20); break;    // total only: 8 ms per frame
  }
}

std::int16_t CheckModeOf(std::uint8_t choice) {
  static constexpr std::int16_t kModes[] = {0, 1, -1, 0x7FFF};
  return kModes[choice % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Line& line = OpenLine();
  if (size < 2) return 0;
  const std::int16_t mode = CheckModeOf(data[0]);
  SetTimeouts(data[1]);
  std::size_t at = 2;
  for (int chunk = 0; chunk < 8 && at < size; ++chunk) {
    const std::size_t wanted = data[at++] % 16;
    const std::size_t length = std::min<std::size_t>(wanted, size - at);
    const std::uint8_t* bytes = data + at;
    at += length;
    if (Queued(line.slave) != 0) std::abort();  // the last read purged what it did not take
    Put(line.master, bytes, length);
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
