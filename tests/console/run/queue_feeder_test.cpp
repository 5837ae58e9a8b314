#include <gtest/gtest.h>

#include <atomic>

#include <ostream>

#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "console/run/queue_feeder.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

std::vector<kolvane::FrameFields> PointRequests(const FakeDrive& drive) {
  std::vector<kolvane::FrameFields> out;
  for (const auto& r : drive.Requests()) {
    if (r.code == code::kQueuePoint || r.code == code::kQueuePointPosition ||
        r.code == code::kQueuePointSpeed) {
      out.push_back(r);
    }
  }
  return out;
}

struct StepCase {
  const char* name;
  std::uint16_t state, head, tail;
  bool streaming;
  std::optional<std::string> statusText;
  std::optional<int> waiting;
  bool sends;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class FeedStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(FeedStepTest, ShowsTheQueueAndSendsWhenThereIsRoom) {
  const StepCase& c = GetParam();
  FakeDrive drive;
  drive.Set(312, c.state);
  drive.Set(310, c.head);
  drive.Set(311, c.tail);
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{11, 22}, speeds{1, 2};
  FeederState state;
  state.streaming = c.streaming;

  const FeedStepResult result = FeedStep(link.Link(), 1, positions, speeds, state);
  EXPECT_EQ(result.statusText, c.statusText);
  EXPECT_EQ(result.pointsWaiting, c.waiting);
  EXPECT_EQ(result.pointSent, c.sends);
  EXPECT_EQ(result.redraw, c.state != 0);
  EXPECT_EQ(state.nextIndex, c.sends ? 1 : 0);
  EXPECT_EQ(PointRequests(drive).size(), c.sends ? 1u : 0u);
  if (c.sends) {
    EXPECT_EQ(result.sentPosition, 11);
    EXPECT_EQ(result.sentSpeed, 1);
  }
  if (c.state == 0) {
    EXPECT_EQ(drive.FrameCount(), 1u) << "a full queue ends the step";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedStepTest,
    testing::Values(StepCase{"Normal", 3, 10, 20, true, "队列正常", 10, true},
                    StepCase{"TailJustBehindHead", 3, 10, 9, true, "队列正常", 127, false},
                    StepCase{"Wrapped", 2, 100, 20, true, "队列缺少数据", 48, true},
                    StepCase{"NoWrapInTheRoomTest", 1, 0, 127, true, "队列空", 127, true},
                    StepCase{"Full", 0, 10, 20, true, "队列满", std::nullopt, false},
                    StepCase{"UnknownStateLeavesText", 9, 5, 5, true, std::nullopt, 0, true},
                    StepCase{"NotStreamingOnlyWatches", 3, 0, 5, false, "队列正常", 5, false}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST(FeedStep, WrapsToTheFirstPointAfterTheLast) {
  FakeDrive drive;
  drive.Set(312, 3);
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{1, 2, 3}, speeds{4, 5, 6};
  FeederState state{.streaming = true};
  for (int step = 0; step < 5; ++step)
    ASSERT_TRUE(FeedStep(link.Link(), 1, positions, speeds, state).pointSent);
  std::vector<int> sent;
  for (const auto& r : PointRequests(drive)) sent.push_back(r.word1);
  EXPECT_EQ(sent, (std::vector<int>{1, 2, 3, 1, 2}));

  // A shorter list loaded meanwhile: the stored index is past its end and wraps.
  const std::vector<std::int32_t> shorter{9}, shorterSpeeds{9};
  state.nextIndex = 2;
  const auto result = FeedStep(link.Link(), 1, shorter, shorterSpeeds, state);
  EXPECT_EQ(result.sentPosition, 9);
  EXPECT_EQ(state.nextIndex, 1);
}

// A point write whose answer does not come: the queue's tail tells whether the drive took it.
// Only a point it did not take goes out again, up to three times in a step; the step after
// sends it again if none arrived.
struct LostWriteCase {
  const char* name;
  Reply firstWrites;  // to the first `lost` point writes
  int lost;
  bool sentInFirstStep;
  std::size_t writesInFirstStep;
};

class LostWriteTest : public testing::TestWithParam<LostWriteCase> {};

TEST_P(LostWriteTest, PointIsSentAgainOnlyWhenTheDriveDidNotTakeIt) {
  const LostWriteCase& c = GetParam();
  int writes = 0;
  FakeDrive drive;
  drive.Set(312, 3);
  drive.SetHook([&](const kolvane::FrameFields& request, std::size_t) {
    if (request.code == code::kQueuePoint && writes++ < c.lost) return c.firstWrites;
    return Reply::Default();
  });
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{70000, 5}, speeds{-1, 6};
  FeederState state{.streaming = true};

  FeedStepResult result = FeedStep(link.Link(), 1, positions, speeds, state);
  EXPECT_EQ(result.pointSent, c.sentInFirstStep);
  EXPECT_EQ(result.sentPosition, 70000);
  EXPECT_FALSE(result.undetermined) << *result.undetermined;
  EXPECT_EQ(PointRequests(drive).size(), c.writesInFirstStep);
  if (!c.sentInFirstStep) {
    EXPECT_EQ(state.nextIndex, 0);
    result = FeedStep(link.Link(), 1, positions, speeds, state);
    EXPECT_TRUE(result.pointSent);
  }
  EXPECT_EQ(state.nextIndex, 1);
  EXPECT_EQ(drive.Get(311), 1) << "the drive took the point once";
  for (const auto& p : PointRequests(drive)) {
    EXPECT_EQ(p.word1, 4464) << "low word of 70000";
    EXPECT_EQ(p.word2, 0xFFFF);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostWriteTest,
    testing::Values(LostWriteCase{"AnswerLost", Reply::Silent(), 1, true, 1},
                    LostWriteCase{"RequestLost", Reply::Unheard(), 1, true, 2},
                    LostWriteCase{"ThreeRequestsLost", Reply::Unheard(), 3, false, 3}),
    [](const testing::TestParamInfo<LostWriteCase>& info) { return info.param.name; });

// The exact step as written: every tick reads the queue itself, also right after a full queue,
// and never the QLX period (fast feed alone paces itself by it).
TEST(FeedStep, TheExactStepLooksAtEveryTickAndNeverReadsThePeriod) {
  FakeDrive drive;
  drive.Set(312, 0);  // full
  HostLink link(drive.Path());
  SpeedPositionData data;
  data.positions = {1, 2};
  data.speeds = {3, 4};
  FeederState state{.streaming = true};
  for (int tick = 0; tick < 3; ++tick) {
    const FeedStepResult step = PacedFeedStep(link.Link(), FeedMode::Exact, 1, data, state);
    EXPECT_FALSE(step.skipped) << "tick " << tick;
    EXPECT_TRUE(step.noRoom);
  }
  std::vector<std::string> sent;
  for (const auto& r : drive.Requests()) sent.push_back(test::Describe(r));
  EXPECT_EQ(sent, (std::vector<std::string>{"95:312/312", "95:312/312", "95:312/312"}));
}

TEST(FeedStep, SecondWriteModeSendsTheFullPositionThenTheSpeed) {
  FakeDrive drive;
  drive.Set(312, 3);
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{-2}, speeds{5};
  FeederState state{.streaming = true, .queueWriteMode = 2};
  EXPECT_TRUE(FeedStep(link.Link(), 1, positions, speeds, state).pointSent);
  const auto points = PointRequests(drive);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(test::Describe(points[0]), "7C:65535/65534");
  EXPECT_EQ(test::Describe(points[1]), "7D:5/0");
}

// The speed goes out only once the drive confirmed the position: a 0x7D alone would queue the
// point with whatever position the drive held before.
TEST(FeedStep, SecondWriteModeSendsTheSpeedOnlyAfterItsPosition) {
  FakeDrive drive;
  drive.Set(312, 3);
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == code::kQueuePointPosition ? Reply::Silent() : Reply::Default();
  });
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{1}, speeds{2};
  FeederState state{.streaming = true, .queueWriteMode = 2};
  EXPECT_FALSE(FeedStep(link.Link(), 1, positions, speeds, state).pointSent);
  for (const auto& point : PointRequests(drive)) EXPECT_EQ(point.code, code::kQueuePointPosition);
  EXPECT_EQ(state.nextIndex, 0);
}

// With no answers at all the reads keep the words they sent (312; 310 and 311), so the step
// sees an unknown state and one waiting point. It sends nothing: without a tail it could not
// tell whether a point whose answer is lost arrived.
TEST(FeedStep, SilentDriveLeavesTheSentWords) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  HostLink link(drive.Path());
  const std::vector<std::int32_t> positions{1}, speeds{2};
  FeederState state{.streaming = true};
  const FeedStepResult result = FeedStep(link.Link(), 1, positions, speeds, state);
  EXPECT_EQ(result.queueState, 312);
  EXPECT_EQ(result.statusText, std::nullopt);
  EXPECT_EQ(result.pointsWaiting, 1);
  EXPECT_EQ(state.head, 310);
  EXPECT_EQ(state.tail, 311);
  EXPECT_FALSE(result.pointSent);
  EXPECT_TRUE(PointRequests(drive).empty());
}

TEST(FeedStep, NoPointsSendsNothing) {
  FakeDrive drive;
  drive.Set(312, 3);
  HostLink link(drive.Path());
  FeederState state{.streaming = true};
  const FeedStepResult result = FeedStep(link.Link(), 1, {}, {}, state);
  EXPECT_FALSE(result.redraw);
  EXPECT_TRUE(PointRequests(drive).empty());
}

}  // namespace
}  // namespace qlx
