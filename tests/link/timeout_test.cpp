// Read and write time-outs against drives that answer late, slowly or never.
//
// Each scripted drive sends a first part of an 8-byte answer, then waits until the host's read
// has returned before sending the rest. A read that ends as its time-outs say therefore gets
// exactly the first part; one that waits too long gets the rest too (after the peer's safety
// limit). A first part that must arrive within a total time-out is in the port's input before
// the read starts; one sent later goes to a read without a total time-out, which waits for it.
// No test looks at a clock.
#include <termios.h>

#include <chrono>
#include <thread>

#include "tests/link/library_fixture.h"
#include "tests/link/pty_peer.h"

namespace {

using kolvane_test::Bytes;
using kolvane_test::milliseconds;
using kolvane_test::Peer;
using kolvane_test::Pty;
using kolvane_test::Signal;

constexpr std::uint32_t kMax = 0xFFFFFFFF;
// A time-out that ends a read only when the bytes it waits for never come.
constexpr auto kPatient = static_cast<std::uint32_t>(kolvane_test::kHangLimit.count());

struct Timeouts {
  std::uint32_t interval, multiplier, constant;
};

struct DriveScript {
  milliseconds firstDelay;  // before the first byte
  std::size_t firstPart;    // bytes sent before the read returns
  milliseconds gap;         // between the bytes of the first part (0: all in one write)
  // How long the drive waits for the read to return before it sends the rest anyway: until the
  // hang limit, or short where the read is meant to wait for the rest.
  milliseconds restLimit = kolvane_test::kHangLimit;
};

struct ReadCase {
  const char* what;
  Timeouts timeouts;
  DriveScript drive;
  std::uint32_t expectedCount;
};

class TimeoutTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  }

  // Runs one read against the scripted drive; returns the count, checks the result is 1.
  std::uint32_t ReadAgainst(const DriveScript& script) {
    const Bytes answer = kolvane_test::Frame(1, 0x95, 0x1234, 0x5678, 0);
    // A first part sent at once is in the port's input before the read starts, so the read
    // finds it however late the scheduler runs the drive, and only its time-outs end it.
    const bool atOnce = script.firstDelay.count() == 0 && script.gap.count() == 0;
    if (atOnce) {
      pty_.Deliver(Bytes(answer.begin(), answer.begin() + static_cast<long>(script.firstPart)));
    }
    Signal readReturned;
    Peer drive([&] {
      std::this_thread::sleep_for(script.firstDelay);
      if (atOnce) {
        // Sent already.
      } else if (script.gap.count() == 0) {
        pty_.Write(Bytes(answer.begin(), answer.begin() + static_cast<long>(script.firstPart)));
      } else {
        for (std::size_t i = 0; i < script.firstPart; ++i) {
          if (i > 0) std::this_thread::sleep_for(script.gap);
          pty_.Write({answer[i]});
        }
      }
      readReturned.Wait(script.restLimit);
      pty_.Write(Bytes(answer.begin() + static_cast<long>(script.firstPart), answer.end()));
    });
    std::uint8_t block[8] = {};
    std::uint32_t count = 99;
    EXPECT_EQ(ReadCom(block, &count), 1);
    readReturned.Raise();
    drive.Join();
    ::tcflush(pty_.Slave(), TCIFLUSH);  // the rest of the answer, if it came late
    EXPECT_EQ(Bytes(block, block + count), Bytes(answer.begin(), answer.begin() + count));
    return count;
  }

  Pty pty_;
};

TEST_F(TimeoutTest, DriveThatNeverAnswers) {
  std::uint8_t block[8] = {};
  std::uint32_t count = 99;
  EXPECT_EQ(ReadCom(block, &count), 1);  // the default time-outs end it
  EXPECT_EQ(count, 0u);
  std::uint16_t word1 = 11, word2 = 22;
  EXPECT_EQ(SendData(1, 0x0E, 0, 0, 0), 1);
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  EXPECT_EQ(word1, 11);
  EXPECT_EQ(word2, 22);
}

TEST_F(TimeoutTest, ReadsEndAsTheTimeoutsSay) {
  const ReadCase cases[] = {
      {"default time-outs, answer stalls after 3 bytes",
       {100, 5, 20},
       {milliseconds(0), 3, milliseconds(0)},
       3},
      {"interval only: a gap beyond it ends the read",
       {20, 0, 0},
       {milliseconds(0), 3, milliseconds(0)},
       3},
      {"interval starts with the first byte, not the read",
       {20, 0, 0},
       {milliseconds(150), 8, milliseconds(0)},
       8},
      {"bytes spaced within the interval all arrive",
       {kPatient, 0, 0},
       {milliseconds(0), 8, milliseconds(5)},
       8},
      {"total constant ends a read that got a byte",
       {0, 0, 40},
       {milliseconds(0), 1, milliseconds(0)},
       1},
      {"total multiplier counts per byte", {0, 5, 0}, {milliseconds(0), 1, milliseconds(0)}, 1},
      {"total ends a read even while bytes keep within the interval",
       {1000, 0, 60},
       {milliseconds(0), 2, milliseconds(0)},
       2},
      {"no time-outs at all: waits for all 8",
       {0, 0, 0},
       {milliseconds(0), 3, milliseconds(0), milliseconds(100)},
       8},
      {"interval max, no totals: returns at once",
       {kMax, 0, 0},
       {milliseconds(0), 0, milliseconds(0)},
       0},
      {"interval and multiplier max: returns on the first bytes",
       {kMax, kMax, kPatient},
       {milliseconds(0), 2, milliseconds(0)},
       2},
      {"interval and multiplier max: waits at most the constant",
       {kMax, kMax, 30},
       {milliseconds(0), 0, milliseconds(0)},
       0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SetTimeCont(c.timeouts.interval, c.timeouts.multiplier, c.timeouts.constant, 5, 20),
              1);
    EXPECT_EQ(ReadAgainst(c.drive), c.expectedCount);
  }
}

TEST_F(TimeoutTest, TimeoutsSetBeforeOpenAreNotStored) {
  CloseCom();
  EXPECT_EQ(SetTimeCont(0, 0, 0, 0, 0), 0);  // would wait for all 8 bytes
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(ReadAgainst({milliseconds(0), 3, milliseconds(0)}), 3u);
}

TEST_F(TimeoutTest, StoredTimeoutsApplyToLaterOpens) {
  ASSERT_EQ(SetTimeCont(0, 0, 0, 5, 20), 1);  // wait for all 8 bytes
  CloseCom();
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(ReadAgainst({milliseconds(0), 3, milliseconds(0), milliseconds(100)}), 8u);
  // A new port object starts from the initial time-outs again.
  InitLib();
  EXPECT_EQ(ReadAgainst({milliseconds(0), 3, milliseconds(0)}), 3u);
}

TEST_F(TimeoutTest, WriteToAStalledLineTimesOutWithoutLeavingHalfAFrame) {
  // Nobody reads the master, so the pseudo-terminal's buffers (some 70 kB) fill up and a write
  // stalls. A short write time-out keeps the loop quick even when stalls went unnoticed.
  ASSERT_EQ(SetTimeCont(100, 5, 20, 0, 1), 1);
  const std::uint8_t frame[8] = {0x01, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x68, 0x0B};
  constexpr int kLimit = 30000;  // 240 kB
  int written = 0;
  while (written < kLimit && WriteCom(frame) == 1) ++written;
  ASSERT_LT(written, kLimit) << "the line never stalled";
  EXPECT_GT(written, 0);

  // Whatever was queued for the line is gone, so the next frame arrives whole and alone.
  pty_.Read(1 << 20, milliseconds(0));
  ASSERT_EQ(SendData(1, 0x0E, 0, 0, 0), 1);
  EXPECT_EQ(kolvane_test::Hex(pty_.Read(8)), "01 0E 00 00 00 00 68 0B");
  EXPECT_EQ(kolvane_test::Hex(pty_.ReadAvailable()), "");
}

}  // namespace
