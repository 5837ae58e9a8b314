// The answer-driven exchange: which answers a request takes, what it waits for, and what a late
// or foreign answer and a vanished port do to it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "console/comm/drive_codes.h"
#include "console/comm/drive_link.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

using std::chrono::milliseconds;
using test::FakeDrive;
using test::HostLink;
using test::Reply;

// The first 0x95 request's answer comes late (or never); the second read must get its own
// values, whatever became of the first. Two reads of one station carry no request identity in
// their answers, so only the timing keeps them apart.
struct LateCase {
  const char* name;
  Reply firstAnswer;   // to the first request the drive hears
  bool firstAnswered;  // what the first read reports
  std::size_t framesSent;
  friend void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }
};

class LateAnswerTest : public testing::TestWithParam<LateCase> {};

TEST_P(LateAnswerTest, IsNeverTakenForTheNextRead) {
  const LateCase& c = GetParam();
  FakeDrive drive;
  drive.Set(100, 1111);
  drive.Set(200, 2222);
  drive.SetHook([&c](const kolvane::FrameFields&, std::size_t index) {
    return index == 0 ? c.firstAnswer : Reply::Default();
  });
  HostLink link(drive.Path());
  ASSERT_TRUE(link.Opened());

  const auto first = link.Link().ReadPair(1, 100, 100);
  ASSERT_EQ(first.has_value(), c.firstAnswered);
  if (first) {
    EXPECT_EQ(first->first, 1111);
  }
  for (int i = 0; i < 3; ++i) {
    const auto second = link.Link().ReadPair(1, 200, 200);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first, 2222) << "read " << i;
  }
  EXPECT_EQ(drive.FrameCount(), c.framesSent);
}

// TestTiming: 62 ms until the written wait and read time-out are over, 100 ms more for a
// late answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateAnswerTest,
    testing::Values(
        // Late, but within the wait for late answers: taken for its own request, no resend.
        LateCase{"LateWithinTheBound", Reply::Default().Later(milliseconds(120)), true, 4},
        // Lost: the first read is sent again and answered.
        LateCase{"Lost", Reply::Silent(), true, 5},
        // Later than the host waits: the resent request's answer is taken, the late one
        // arrives while nobody waits for a 0x95 answer and is dropped before the next request.
        LateCase{"LaterThanTheBound", Reply::Default().Later(milliseconds(230)), true, 5}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// What arrives besides the answer: only the frame with the request's station and code counts.
struct ForeignCase {
  const char* name;
  std::vector<kolvane::FrameBytes> frames;  // sent in answer to every request
  bool accepted;
  friend void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }
};

class ForeignFrameTest : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFrameTest, OnlyTheRequestsStationAndCodeAnswer) {
  const ForeignCase& c = GetParam();
  std::vector<std::uint8_t> bytes;
  for (const auto& frame : c.frames) bytes.insert(bytes.end(), frame.begin(), frame.end());
  FakeDrive drive;
  drive.SetHook([&bytes](const kolvane::FrameFields&, std::size_t) { return Reply::Raw(bytes); });
  HostLink link(drive.Path());
  const auto values = link.Link().ReadPair(1, 310, 311);
  ASSERT_EQ(values.has_value(), c.accepted);
  if (values) {
    EXPECT_EQ(values->first, 7);
  } else {
    EXPECT_EQ(link.Link().LastFailure(), LinkFailure::NoAnswer);
  }
}

kolvane::FrameBytes Frame(std::uint8_t address, std::uint8_t code, std::uint16_t word1) {
  return kolvane::BuildFrame(address, code, word1, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFrameTest,
    testing::Values(ForeignCase{"OtherStationFirst",
                                {Frame(2, Code::ReadPair, 5), Frame(1, Code::ReadPair, 7)},
                                true},
                    ForeignCase{"OtherCodeFirst",
                                {Frame(1, Code::QueuePoint, 0), Frame(1, Code::ReadPair, 7)},
                                true},
                    ForeignCase{"OnlyAnotherStation", {Frame(2, Code::ReadPair, 7)}, false},
                    ForeignCase{"OnlyAnotherCode", {Frame(1, Code::Probe, 7)}, false}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// A byte lost or added on the line costs that frame only: the next one is found again.
TEST(DriveLink, FindsTheAnswerBehindStrayBytes) {
  std::vector<std::uint8_t> bytes{0x55, 0xAA, 0x01};
  const auto answer = Frame(1, Code::ReadPair, 7);
  bytes.insert(bytes.end(), answer.begin(), answer.end());
  FakeDrive drive;
  drive.SetHook([&bytes](const kolvane::FrameFields&, std::size_t) { return Reply::Raw(bytes); });
  HostLink link(drive.Path());
  const auto values = link.Link().ReadPair(1, 310, 311);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->first, 7);
}

// A broadcast is answered by whichever drive answers for the bus.
TEST(DriveLink, BroadcastTakesTheAnswerOfAnyStation) {
  FakeDrive drive(0, 3);
  HostLink link(drive.Path());
  EXPECT_TRUE(link.Link().SendCommand(kBroadcastAddress, Code::StopMotion, 1, 0));
  EXPECT_FALSE(link.Link().SendCommand(1, Code::StopMotion, 1, 0));
}

TEST(DriveLink, AnswerThatComesEarlyIsNotWaitedFor) {
  // The register write's written wait is 10 ms; the drive answers at once. Only the count of
  // frames is checked here: the benchmarks measure the time.
  FakeDrive drive;
  HostLink link(drive.Path());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(link.Link().WriteRegister(1, 313, 10));
  EXPECT_EQ(drive.FrameCount(), 20u);
  EXPECT_EQ(link.Link().Counters().lateAnswers, 0u);
}

TEST(DriveLink, VanishedPortFailsAtOnceAndSaysSo) {
  auto drive = std::make_unique<FakeDrive>();
  HostLink link(drive->Path());
  ASSERT_TRUE(link.Link().ProbeDrive());
  drive.reset();  // the peer closes its side: the device hangs up, as when unplugged
  EXPECT_FALSE(link.Link().ReadPair(1, 310, 311));
  EXPECT_EQ(link.Link().LastFailure(), LinkFailure::PortFailed);
  EXPECT_TRUE(link.Link().PortLost());
  EXPECT_FALSE(link.Link().DetectCheckMode());
}

}  // namespace
}  // namespace qlx
