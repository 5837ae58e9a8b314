// The answer-driven exchange: which answers a request takes, what it waits for, and what a late
// or foreign answer and a vanished port do to it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/patient_link.h"

namespace qlx {
namespace {

using std::chrono::milliseconds;
using test::FakeDrive;
using test::HostLink;
using test::Reply;

// The first read's answers come late, out of order, or never; the reads of other registers after
// it must each get their own values, whenever the late ones arrive. The drive releases held
// answers just before the answer of a later request, so the late answer meets that request's
// wait exactly, without depending on any timing.
struct LateCase {
  const char* name;
  int held;                 // answers of the first read that the drive holds back (the rest: none)
  std::size_t releaseWith;  // released before the answer of the request with this index
};

class LateAnswerTest : public testing::TestWithParam<LateCase> {};

TEST_P(LateAnswerTest, IsNeverTakenForALaterRead) {
  const LateCase& c = GetParam();
  // Declared before the drive so that its thread ends before they go.
  std::vector<std::uint8_t> held;
  int reads100 = 0;
  FakeDrive drive;
  drive.Set(100, 1111);
  drive.Set(200, 2222);
  drive.SetHook([&](const kolvane::FrameFields& request, std::size_t index) {
    if (request.code == code::kReadPair && request.word1 == 100 && reads100++ < c.held) {
      const auto late = kolvane::BuildFrame(1, code::kReadPair, 1111, 1111, 0);
      held.insert(held.end(), late.begin(), late.end());
      return Reply::Silent();
    }
    if (index < c.releaseWith || held.empty()) return Reply::Default();
    std::vector<std::uint8_t> bytes;
    bytes.swap(held);
    // The hook runs under the drive's lock: the values are the test's own.
    const std::uint16_t value =
        request.code != code::kReadPair ? 0 : (request.word1 == 100 ? 1111 : 2222);
    const auto own = kolvane::BuildFrame(1, request.code, value, value, 0);
    bytes.insert(bytes.end(), own.begin(), own.end());
    return Reply::Raw(bytes);
  });
  HostLink link(drive.Path());
  ASSERT_TRUE(link.Opened());

  const auto first = link.Link().ReadPair(1, 100, 100);
  if (first) {
    EXPECT_EQ(first->first, 1111);
  }
  for (int i = 0; i < 4; ++i) {
    const auto later = link.Link().ReadPair(1, 200, 200);
    ASSERT_TRUE(later) << "read " << i;
    EXPECT_EQ(later->first, 2222) << "read " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateAnswerTest,
    testing::Values(
        // Never comes: the first read is sent again and answered.
        LateCase{"Lost", 1, 1000},
        // A drive that answers in order but late: the answer comes before the next one.
        LateCase{"LateInOrder", 1, 1},
        // Held past the first read's attempts and the probe that brings the line into step,
        // then released right before the answer to the first read of another register.
        LateCase{"LateOutOfOrder", 1, 3}, LateCase{"AllAttemptsLateOutOfOrder", 3, 4},
        // Out of order, and again after the line has shown it answers late.
        LateCase{"LateOutOfOrderTwice", 2, 3}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// A drive with a backlog: it answers every request in order, each answer this long after the
// one before. The reads of six registers give their true values, whatever the backlog.
class BacklogTest : public testing::TestWithParam<int> {};

TEST_P(BacklogTest, ReadsGiveTheirOwnValues) {
  const milliseconds gap(GetParam());
  std::chrono::steady_clock::time_point lastDue{};
  FakeDrive drive;
  const std::vector<std::uint16_t> registers{12, 36, 37, 87, 313, 314};
  for (std::size_t i = 0; i < registers.size(); ++i) {
    drive.Set(registers[i], static_cast<std::uint16_t>(100 + i));
  }
  drive.SetHook([&](const kolvane::FrameFields&, std::size_t) {
    const auto now = std::chrono::steady_clock::now();
    lastDue = std::max(lastDue, now) + gap;
    return Reply::Default().Later(std::chrono::ceil<milliseconds>(lastDue - now));
  });
  HostLink link(drive.Path());
  ASSERT_TRUE(link.Opened());
  for (std::size_t i = 0; i < registers.size(); ++i) {
    const auto values = link.Link().ReadPair(1, registers[i], registers[i]);
    ASSERT_TRUE(values) << "register " << registers[i];
    EXPECT_EQ(values->first, 100 + i) << "register " << registers[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, BacklogTest, testing::Values(70, 100, 150, 250),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "ms";
                         });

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
                                {Frame(2, code::kReadPair, 5), Frame(1, code::kReadPair, 7)},
                                true},
                    ForeignCase{"OtherCodeFirst",
                                {Frame(1, code::kQueuePoint, 0), Frame(1, code::kReadPair, 7)},
                                true},
                    ForeignCase{"OnlyAnotherStation", {Frame(2, code::kReadPair, 7)}, false},
                    ForeignCase{"OnlyAnotherCode", {Frame(1, code::kProbe, 7)}, false}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// A byte lost or added on the line costs that frame only: the next one is found again.
TEST(DriveLink, FindsTheAnswerBehindStrayBytes) {
  std::vector<std::uint8_t> bytes{0x55, 0xAA, 0x01};
  const auto answer = Frame(1, code::kReadPair, 7);
  bytes.insert(bytes.end(), answer.begin(), answer.end());
  FakeDrive drive;
  drive.SetHook([&bytes](const kolvane::FrameFields&, std::size_t) { return Reply::Raw(bytes); });
  HostLink link(drive.Path());
  const auto values = link.Link().ReadPair(1, 310, 311);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->first, 7);
}

// A damaged answer ends the wait once the line is quiet after it: the drive is asked again at
// once instead of after the read time-out (ten seconds here, which only a hang would reach).
// The counters tell which way it went; a damaged frame that the answer follows at once is no
// damaged answer.
TEST(DriveLink, DamagedAnswerIsAskedAgainWithoutWaitingOutTheTimeOut) {
  auto damaged = Frame(1, code::kReadPair, 7);
  damaged[3] ^= 0x10;
  std::vector<std::uint8_t> damagedThenRight(damaged.begin(), damaged.end());
  const auto right = Frame(1, code::kReadPair, 7);
  damagedThenRight.insert(damagedThenRight.end(), right.begin(), right.end());
  const struct {
    std::vector<std::uint8_t> firstAnswer;
    std::size_t requests;
    std::uint64_t damagedAnswers;
  } cases[] = {{{damaged.begin(), damaged.end()}, 2, 1}, {damagedThenRight, 1, 0}};
  for (const auto& c : cases) {
    std::size_t heard = 0;
    FakeDrive drive;
    drive.Set(310, 7);
    drive.Set(311, 7);
    drive.SetHook([&](const kolvane::FrameFields&, std::size_t) {
      return heard++ == 0 ? Reply::Raw(c.firstAnswer) : Reply::Default();
    });
    HostLink link(drive.Path());
    link.Link().SetTiming(test::PatientTiming());
    const auto values = link.Link().ReadPair(1, 310, 311);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->first, 7);
    EXPECT_EQ(drive.FrameCount(), c.requests);
    EXPECT_EQ(link.Link().Counters().damagedAnswers, c.damagedAnswers);
  }
}

// A broadcast is answered by whichever drive answers for the bus.
TEST(DriveLink, BroadcastTakesTheAnswerOfAnyStation) {
  FakeDrive drive(0, 3);
  HostLink link(drive.Path());
  EXPECT_TRUE(link.Link().SendCommand(kBroadcastAddress, code::kStopMotion, 1, 0));
  EXPECT_FALSE(link.Link().SendCommand(1, code::kStopMotion, 1, 0));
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
  ASSERT_TRUE(link.Link().ProbeStation(1));
  drive.reset();  // the peer closes its side: the device hangs up, as when unplugged
  EXPECT_FALSE(link.Link().ReadPair(1, 310, 311));
  EXPECT_EQ(link.Link().LastFailure(), LinkFailure::PortFailed);
  EXPECT_TRUE(link.Link().PortLost());
  EXPECT_FALSE(link.Link().DetectCheckMode(1));
}

}  // namespace
}  // namespace qlx
