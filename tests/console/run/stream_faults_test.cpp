// Whole streams into the virtual drive while the line loses, garbles, delays, slips and
// misanswers frames: the drive consumes exactly the file's points, in order, or the stream
// fails with a reason. Never a point twice, never one skipped. The link runs with its own
// timing: it learns the line's, and nothing here depends on how fast the machine is.
#include <gtest/gtest.h>

#include "sim/drivesim.h"

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

#include "common/protocol/drive_protocol.h"
#include "console/run/stream_run.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/hang_limit.h"

namespace qlx {
namespace {

using test::HostLink;

constexpr int kPoints = 300;

struct FaultCase {
  const char* name;
  std::string fault;  // drop, corrupt, delay, wrong-echo, lose, burst or slip
  double share;
  int writeMode;
  int delayMs = 200;
  // At this share the link rides through: the stream must finish. Beyond it only the invariant
  // holds: exact, or a clean stop with a reason (and fewer points show it as well).
  bool mustFinish = true;
  int points = kPoints;
  FeedMode feed = FeedMode::Fast;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

void SetFault(sim::FaultOptions& faults, const FaultCase& c) {
  if (c.fault == "drop") faults.drop = c.share;
  if (c.fault == "corrupt") faults.corrupt = c.share;
  if (c.fault == "delay") faults.delay = c.share;
  if (c.fault == "wrong-echo") faults.wrongEcho = c.share;
  if (c.fault == "lose") faults.lose = c.share;
  if (c.fault == "burst") faults.burst = c.share;
  if (c.fault == "slip") faults.slip = c.share;
  faults.delayBy = sim::Millis(c.delayMs);
}

SpeedPositionData Trajectory(bool wide) {
  SpeedPositionData data;
  data.headerCount = kPoints;
  data.headerPeriod = 1;
  for (int k = 0; k < kPoints; ++k) {
    // Every point differs from its neighbours, so a repeat or a gap shows.
    data.positions.push_back(wide ? 100000 * (k % 7) + k : k % 3000 - 1500);
    data.speeds.push_back(k % 97 - 48);
  }
  return data;
}

class StreamFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(StreamFaultTest, DriveConsumesExactlyTheFileOrTheStreamSaysWhy) {
  const FaultCase& c = GetParam();
  sim::BusOptions options;
  SetFault(options.faults, c);
  options.faults.seed = 7;
  options.keepConsumed = kPoints;
  sim::DriveSim bus(options);
  bus.Start();
  bus.WriteRegister(1, reg::kQlxPeriod, 1);

  HostLink link(bus.SlavePath());
  ASSERT_TRUE(link.Opened());

  const SpeedPositionData data = Trajectory(c.writeMode == 2);
  StreamOptions stream;
  stream.queueWriteMode = c.writeMode;
  stream.points = static_cast<std::uint64_t>(c.points);
  stream.startMotion = true;
  stream.feed = c.feed;
  const std::atomic<bool> stop{false};
  const StreamReport report = RunStream(link.Link(), data, stream, stop, {});
  // The drive consumes what it holds; a stream that stopped early may leave it running.
  bus.WriteRegister(1, reg::kStartStop, 1);
  ASSERT_TRUE(bus.WaitFor([&] { return bus.QueueContents(1).empty(); }, test::kHangLimit));

  const sim::ConsumedSummary consumed = bus.Consumed(1);
  ASSERT_TRUE(consumed.complete);
  for (std::size_t i = 0; i < consumed.points.size(); ++i) {
    ASSERT_EQ(consumed.points[i].position, data.positions[i]) << "point " << i;
    ASSERT_EQ(consumed.points[i].speed, static_cast<std::int16_t>(data.speeds[i])) << "point " << i;
  }
  if (report.Succeeded()) {
    EXPECT_EQ(report.sent, static_cast<std::uint64_t>(c.points));
    EXPECT_EQ(consumed.count, static_cast<std::uint64_t>(c.points));
  } else {
    // A failed stream says why, and what the drive has is a clean start of the file.
    EXPECT_FALSE(report.reason.empty());
    EXPECT_LE(consumed.count, report.sent + 1);
    if (c.mustFinish) ADD_FAILURE() << "stream failed: " << report.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StreamFaultTest,
    testing::Values(FaultCase{"Drop7A", "drop", 0.2, 1}, FaultCase{"Drop7C7D", "drop", 0.2, 2},
                    FaultCase{"Corrupt7A", "corrupt", 0.2, 1},
                    FaultCase{"Corrupt7C7D", "corrupt", 0.2, 2},
                    FaultCase{"Delay7A", "delay", 0.2, 1}, FaultCase{"Delay7C7D", "delay", 0.2, 2},
                    FaultCase{"WrongEcho7A", "wrong-echo", 0.2, 1},
                    FaultCase{"WrongEcho7C7D", "wrong-echo", 0.2, 2},
                    FaultCase{"Lose7A", "lose", 0.2, 1}, FaultCase{"Lose7C7D", "lose", 0.2, 2},
                    FaultCase{"Burst7A", "burst", 0.2, 1}, FaultCase{"Burst7C7D", "burst", 0.2, 2},
                    FaultCase{"Slip7A", "slip", 0.2, 1}, FaultCase{"Slip7C7D", "slip", 0.2, 2},
                    // Half the answers far later than the line's time-out, out of order.
                    FaultCase{"HalfDelayed600ms7A", "delay", 0.5, 1, 600, false, 150},
                    FaultCase{"HalfDelayed600ms7C7D", "delay", 0.5, 2, 600, false, 150},
                    // The exact step reads the queue at every point: the late answers of reads
                    // sent before a point in doubt show the tail it had before.
                    FaultCase{"HalfDelayed600msExact7A", "delay", 0.5, 1, 600, false, 200,
                              FeedMode::Exact},
                    FaultCase{"HalfLost7C7D", "lose", 0.5, 2, 200, false, 150},
                    FaultCase{"HalfSlipped7A", "slip", 0.5, 1, 200, false, 150}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

// Fast feed counts free slots on the ring: it fills a queue that does not drain to exactly 127
// points, also when head and tail wrap past 127, and loses none to a full queue.
TEST(FastFeed, FillsTheRingToItsLastSlotAndWrapsInBothWriteModes) {
  for (const int writeMode : {1, 2}) {
    SCOPED_TRACE(writeMode == 1 ? "7A" : "7C7D");
    sim::BusOptions options;
    options.timing.baud = 0;
    options.timing.turnaround = sim::Micros(0);
    sim::DriveSim bus(options);
    bus.Start();
    bus.WriteRegister(1, reg::kQlxPeriod, 1);
    HostLink link(bus.SlavePath());
    ASSERT_TRUE(link.Opened());

    // 100 points through a running drive move head and tail to slot 100.
    const SpeedPositionData data = Trajectory(writeMode == 2);
    FeederState state;
    state.streaming = true;
    state.queueWriteMode = writeMode;
    state.budget = 100;
    ASSERT_TRUE(link.Link().WriteRegister(1, reg::kStartStop, 1));
    while (state.budget > 0) FastFeedStep(link.Link(), 1, data.positions, data.speeds, state);
    ASSERT_TRUE(bus.WaitFor([&] { return bus.QueueContents(1).empty(); }, test::kHangLimit));
    ASSERT_TRUE(link.Link().WriteRegister(1, reg::kStartStop, 0));
    EXPECT_EQ(bus.ReadRegister(1, reg::kQueueHead), 100);

    // Stopped, the queue only fills: the feed must stop at 127 with the tail wrapped to 99.
    state.budget = -1;
    FeedStepResult step;
    for (int tick = 0; tick < 20 && !step.noRoom; ++tick) {
      step = FastFeedStep(link.Link(), 1, data.positions, data.speeds, state);
    }
    EXPECT_TRUE(step.noRoom);
    const auto queued = bus.QueueContents(1);
    ASSERT_EQ(queued.size(), 127u);
    EXPECT_EQ(bus.ReadRegister(1, reg::kQueueTail), 99);
    EXPECT_EQ(bus.Counters(1).pointsRejected, 0u);
    for (std::size_t i = 0; i < queued.size(); ++i) {
      ASSERT_EQ(queued[i].position, data.positions[100 + i]) << "slot " << i;
    }
  }
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

// Fast feed times its next look from the look before the burst: the drive drains while the
// burst goes out, so a long burst leaves the next look due at once, and a full queue waits for
// the 64 slots of a refill, at one per QLX period. Never from the end of the burst.
TEST(FastFeed, NextLookCountsTheDrainFromTheLastLook) {
  struct Case {
    std::int64_t budget;  // points the tick may send into the empty queue
    int periodsToWait;    // until 64 slots can be free
  };
  for (const Case c : {Case{-1, 64}, Case{100, 37}, Case{90, 27}, Case{10, 0}}) {
    SCOPED_TRACE(c.budget);
    sim::BusOptions options;
    options.timing.baud = 0;
    options.timing.turnaround = sim::Micros(0);
    sim::DriveSim bus(options);
    bus.Start();
    HostLink link(bus.SlavePath());
    ASSERT_TRUE(link.Opened());

    FeederState state;
    state.streaming = true;
    state.budget = c.budget;
    state.periodMs = 3;  // as if read from register 313 just now
    state.periodReadAt = std::chrono::steady_clock::now();
    const FeedStepResult step =
        PacedFeedStep(link.Link(), FeedMode::Fast, 1, Trajectory(false), state);
    ASSERT_TRUE(step.stateAnswered);
    EXPECT_EQ(step.pointsSent, c.budget < 0 ? 127 : c.budget);
    EXPECT_EQ(state.nextCheck - state.lookedAt, std::chrono::milliseconds(3) * c.periodsToWait);
  }
}

}  // namespace
}  // namespace qlx

namespace qlx {
namespace {

// A line that dies in the middle of a fast-feed burst: the stream cannot tell whether the point
// on the line arrived and ends, and its report still counts every point the drive confirmed,
// those of the unfinished burst included.
TEST(StreamReport, CountsThePointsOfTheBurstALineDiedIn) {
  constexpr int kTaken = 40;
  sim::BusOptions options;
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  // The clear (309), the period's read (313), the look at head and tail, then the points;
  // nothing after those.
  options.faults.silentAfter = 3 + kTaken;
  sim::DriveSim bus(options);
  bus.Start();
  HostLink link(bus.SlavePath());
  ASSERT_TRUE(link.Opened());

  StreamOptions stream;
  stream.points = 100;
  const std::atomic<bool> stop{false};
  const StreamReport report = RunStream(link.Link(), Trajectory(false), stream, stop, {});
  EXPECT_EQ(report.end, StreamEnd::Undetermined) << report.reason;
  // An answer a slow machine missed costs a repeated request, which the line counts too.
  EXPECT_GT(report.sent, 0U);
  EXPECT_LE(report.sent, static_cast<std::uint64_t>(kTaken));
  EXPECT_EQ(report.sent, bus.QueueContents(1).size());
}

}  // namespace
}  // namespace qlx
