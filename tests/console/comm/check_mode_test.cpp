/*
 * Tests the link's check-mode detection, station probing and status refresh against a fake drive
 * that records every frame it hears. Each detection case sets a starting mode, runs
 * DetectCheckMode, then checks the result, the mode left set, and the checksum kind of each probe
 * frame in the order it was sent.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <ostream>

#include "common/protocol/drive_protocol.h"
#include "console/comm/link_status.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

struct DetectCase {
  const char* name;
  std::int16_t driveMode;  // -1: the drive never answers
  std::int16_t startMode;
  bool found;
  std::int16_t endMode;
  std::vector<bool> framesInCrc;  // check of each probe frame sent: true CRC, false XOR
  friend void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }
};

class DetectCheckModeTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectCheckModeTest, ProbesInTheFixedOrder) {
  const DetectCase& c = GetParam();
  // A silent case still builds a drive in mode 0; the hook below keeps it from ever answering.
  FakeDrive drive(c.driveMode < 0 ? 0 : c.driveMode);
  if (c.driveMode < 0) {
    drive.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  }
  HostLink link(drive.Path());
  // The starting mode decides which checksum the first probes carry.
  link.Link().SetCheckMode(c.startMode);

  EXPECT_EQ(link.Link().DetectCheckMode(1), c.found);
  EXPECT_EQ(link.Link().CheckMode(), c.endMode);
  const auto frames = drive.Frames();
  ASSERT_EQ(frames.size(), c.framesInCrc.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].fields.code, code::kProbe);
    EXPECT_EQ(frames[i].fields.word1, 0);
    EXPECT_EQ(frames[i].fields.word2, 0);
    // A frame whose check matches with 0 was sent with CRC; one that fails was sent with XOR.
    EXPECT_EQ(kolvane::CheckMatches(frames[i].bytes, 0), c.framesInCrc[i]) << "frame " << i;
  }
}

std::vector<bool> Repeat(bool crc, int n) {
  return std::vector<bool>(static_cast<std::size_t>(n), crc);
}

std::vector<bool> Join(std::vector<bool> a, const std::vector<bool>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// When nothing answers, all fifteen probes go out and XOR is the mode left set. Starting from XOR,
// a CRC drive is found after three XOR probes fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectCheckModeTest,
    testing::Values(
        DetectCase{"CrcDriveFirstProbe", 0, 0, true, 0, Repeat(true, 1)},
        // Nine failed CRC frames (current mode, then CRC twice), then XOR at its first frame.
        DetectCase{"XorOnlyDrive", 1, 0, true, 1, Join(Repeat(true, 9), Repeat(false, 1))},
        DetectCase{"CrcDriveFromXor", 0, 1, true, 0, Join(Repeat(false, 3), Repeat(true, 1))},
        DetectCase{"NothingAnswers", -1, 0, false, 1, Join(Repeat(true, 9), Repeat(false, 6))}),
    [](const testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

// The drive answers only as station 7. Station 7 answers the first request, so the three
// unanswered attempts at station 8 are requests 1 to 3.
TEST(ProbeStation, AsksTheStationNamed) {
  FakeDrive drive(0, 7);
  HostLink link(drive.Path());
  EXPECT_TRUE(link.Link().ProbeStation(7));
  EXPECT_FALSE(link.Link().ProbeStation(8));
  const auto requests = drive.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].address, 7);
  EXPECT_EQ(requests[3].address, 8);
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

TEST(LinkStatus, ShowsLinkThenEnableState) {
  // This is atomic because the drive's hook reads it while the test sets it.
  std::atomic<bool> silent{false};
  test::FakeDrive drive;
  drive.SetHook([&silent](const kolvane::FrameFields&, std::size_t) {
    return silent ? test::Reply::Silent() : test::Reply::Default();
  });
  test::HostLink link(drive.Path());
  LinkAndEnableState state = RefreshLinkAndEnableState(link.Link(), 1);
  EXPECT_EQ(state.status, (std::vector<StatusText>{{1, "连接", kGreen}, {3, "释放", kRed}}));
  EXPECT_EQ(state.motorEnabled, false);
  // Setting register 40 makes the drive report itself enabled, so the second entry turns green.
  drive.Set(40, 1);
  state = RefreshLinkAndEnableState(link.Link(), 1);
  EXPECT_EQ(state.status, (std::vector<StatusText>{{1, "连接", kGreen}, {3, "使能", kGreen}}));
  EXPECT_EQ(state.motorEnabled, true);
  silent = true;
  state = RefreshLinkAndEnableState(link.Link(), 1);
  EXPECT_EQ(state.status, (std::vector<StatusText>{{1, "断开", kRed}}));
  EXPECT_EQ(state.motorEnabled, std::nullopt) << "not read: nothing learned";
  EXPECT_FALSE(state.portLost);
}

}  // namespace
}  // namespace qlx
