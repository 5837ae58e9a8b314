// A run's trace readings turned into readings of the analysis, worked out by hand: the point of
// each reading from the queue head across the ring's wraps, where relative points start from,
// a head read too seldom to be counted, and when the drive has settled after the last point.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "console/analysis/trace_collector.h"

namespace qlx::analysis {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Relative increments 10, 20, 30, 40 at a 5 ms period.
SpeedPositionData Steps() {
  SpeedPositionData data;
  data.headerCount = 4;
  data.headerPeriod = 5;
  data.positions = {10, 20, 30, 40};
  data.speeds = {0, 0, 0, 0};
  data.lines = {2, 3, 5, 6};
  return data;
}

StreamSetup StepsSetup(MotionMode motion = MotionMode::Relative) {
  StreamSetup setup;
  setup.motion = motion;
  setup.write = QueueWrite::Long7C7D;
  setup.periodMs = 5;
  return setup;
}

// Readings at `ms` after a start at time zero.
struct Clocked {
  Clock::time_point zero = Clock::now();
  TraceReading Actual(int ms, int head, std::int64_t position) const {
    return {zero + milliseconds(ms), head, TraceQuantity::ActualPosition, position, {}, 0};
  }
  TraceReading Set(int ms, int head, std::int64_t position) const {
    return {zero + milliseconds(ms), head, TraceQuantity::SetPosition, position, {}, 0};
  }
  TraceStart Start(int head, int pointsAhead = 0) const { return {zero, head, pointsAhead}; }
};

TEST(TraceCollector, RelativePointsStartWhereTheSetPositionSaysAtTheHeadItWasReadWith) {
  struct Case {
    const char* what;
    int pointsAhead;
    // Set-position readings (head, value) until the origin is known, in order.
    std::vector<std::pair<int, std::int64_t>> setReadings;
    int readingsBeforeOrigin;  // of them, taken while the origin could not yet be placed
  } cases[] = {
      {"before the first point", 0, {{120, 1000}}, 0},
      // Head 122: points 0 and 1 taken, point 1 executing: 1000 + 10 + 20.
      {"while the stream runs", 0, {{122, 1030}}, 0},
      // Two points of an earlier stream ahead: the first reading sees one of them executing.
      {"after an earlier stream's points", 2, {{121, 777}, {123, 1010}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clocked at;
    TraceCollector collector(Steps(), StepsSetup());
    collector.Begin(at.Start(120, c.pointsAhead));
    int ms = 0;
    for (std::size_t i = 0; i < c.setReadings.size(); ++i) {
      const auto [head, value] = c.setReadings[i];
      const TraceQuantity next = collector.Take(at.Set(ms += 5, head, value));
      const bool placed = static_cast<int>(i) >= c.readingsBeforeOrigin;
      EXPECT_EQ(next, placed ? TraceQuantity::ActualPosition : TraceQuantity::SetPosition) << i;
      EXPECT_EQ(collector.OriginKnown(), placed) << i;
    }
    // Point 2 of the stream executing; the reading wraps the ring.
    collector.Take(at.Actual(ms += 5, (120 + c.pointsAhead + 3) % 128, 1055));
    const CollectedTrace result = collector.Result(4);
    EXPECT_DOUBLE_EQ(result.trajectory.Commanded(0), 1010);
    EXPECT_DOUBLE_EQ(result.trajectory.Commanded(3), 1100);
    EXPECT_EQ(result.trajectory.FileLine(2), 5U);
    ASSERT_EQ(result.samples.size(), 1U);
    EXPECT_EQ(result.samples[0].point, 2);
    EXPECT_DOUBLE_EQ(result.samples[0].actual, 1055);
    EXPECT_DOUBLE_EQ(result.samples[0].timeS, ms / 1000.0);
  }
}

TEST(TraceCollector, AbsolutePointsNeedNoSetPositionAndARelativeRunWithoutOneHasNoResult) {
  Clocked at;
  TraceCollector absolute(Steps(), StepsSetup(MotionMode::Absolute));
  absolute.Begin(at.Start(0));
  EXPECT_TRUE(absolute.OriginKnown());
  EXPECT_EQ(absolute.Take(at.Actual(5, 1, 8)), TraceQuantity::ActualPosition);
  const CollectedTrace result = absolute.Result(4);
  EXPECT_DOUBLE_EQ(result.trajectory.Commanded(0), 10);
  EXPECT_DOUBLE_EQ(result.samples.at(0).actual, 8);

  TraceCollector relative(Steps(), StepsSetup());
  relative.Begin(at.Start(0, 3));
  // Three points of an earlier stream ahead, none of them done yet.
  EXPECT_EQ(relative.Take(at.Set(5, 1, 500)), TraceQuantity::SetPosition);
  EXPECT_THROW(relative.Result(4), std::logic_error);
}

TEST(TraceCollector, HeadUnreadForTooLongLeavesTheLaterReadingsOut) {
  Clocked at;
  TraceCollector collector(Steps(), StepsSetup(MotionMode::Absolute));
  collector.Begin(at.Start(0));
  collector.Take(at.Actual(5, 1, 9));
  // 120 periods of 5 ms later the head may have gone round the ring of 128 unseen.
  collector.Take(at.Actual(5 + 601, 2, 19));
  collector.Take(at.Actual(5 + 606, 3, 29));
  ASSERT_TRUE(collector.Gap());
  EXPECT_NE(collector.Gap()->find("went unread for 0.601 s at 0.005 s"), std::string::npos)
      << *collector.Gap();
  EXPECT_EQ(collector.Result(4).samples.size(), 1U);
  EXPECT_EQ(collector.Readings(), 3U);

  // A reading with the queue's tail as the host's writes put it counts again: 3 points written,
  // head 2 and tail 3 hold one of them, so two were taken and point 1 is executing.
  TraceReading told = at.Actual(5 + 610, 2, 15);
  told.tail = 3;
  told.written = 3;
  collector.Take(told);
  collector.Take(at.Actual(5 + 615, 3, 25));
  const CollectedTrace again = collector.Result(4);
  ASSERT_EQ(again.samples.size(), 3U);
  EXPECT_EQ(again.samples[1].point, 1);
  EXPECT_EQ(again.samples[2].point, 2);
  EXPECT_NE(collector.Gap()->find("until the queue's tail told again how far the drive had got "
                                  "at 0.615 s"),
            std::string::npos)
      << *collector.Gap();

  // Just under the bound the counting goes on.
  TraceCollector steady(Steps(), StepsSetup(MotionMode::Absolute));
  steady.Begin(at.Start(0));
  steady.Take(at.Actual(595, 1, 9));
  EXPECT_FALSE(steady.Gap());
}

TEST(TraceCollector, AReadingOfAPointNeverSentEndsTheReadings) {
  Clocked at;
  TraceCollector collector(Steps(), StepsSetup(MotionMode::Absolute));
  collector.Begin(at.Start(0));
  collector.Take(at.Actual(5, 2, 9));
  collector.Take(at.Actual(10, 5, 9));  // point 4, of 3 sent
  collector.Take(at.Actual(15, 5, 9));
  const CollectedTrace result = collector.Result(3);
  EXPECT_EQ(result.samples.size(), 1U);
  ASSERT_TRUE(collector.Gap());
  EXPECT_NE(collector.Gap()->find("named point 4, of 3 sent"), std::string::npos)
      << *collector.Gap();
}

TEST(TraceCollector, SettledOnceTenPeriodsAtTheLastPointStayWithinTheBand) {
  struct Case {
    const char* what;
    std::optional<double> band;
    std::vector<std::pair<int, std::int64_t>> readings;  // (ms, actual) at the last point, 40
    bool settled;
  } cases[] = {
      {"within 1 pulse for 50 ms", std::nullopt, {{0, 39}, {25, 40}, {50, 41}}, true},
      {"not yet 50 ms", std::nullopt, {{0, 39}, {25, 40}, {49, 40}}, false},
      {"2 pulses off at the end", std::nullopt, {{0, 40}, {50, 40}, {60, 42}}, false},
      {"within a band of 5", 5.0, {{0, 36}, {50, 44}}, true},
      {"outside a band of 5 before", 5.0, {{0, 30}, {10, 36}, {60, 44}}, true},
      {"outside a band of 5 inside the window", 5.0, {{0, 36}, {30, 30}, {60, 40}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clocked at;
    TraceCollector collector(Steps(), StepsSetup(MotionMode::Absolute), c.band);
    collector.Begin(at.Start(0));
    EXPECT_FALSE(collector.Settled(4)) << "no reading yet";
    collector.Take(at.Actual(1, 3, 30));  // point 2
    for (const auto& [ms, actual] : c.readings) collector.Take(at.Actual(100 + ms, 4, actual));
    EXPECT_EQ(collector.Settled(4), c.settled);
    EXPECT_FALSE(collector.Settled(5)) << "the last point not reached";
  }
}

}  // namespace
}  // namespace qlx::analysis
