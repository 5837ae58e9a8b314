// The following error of known traces, worked out by hand: a step whose error halves every
// second, a ramp followed at a fixed lag, a sine followed with a delay.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "console/analysis/following_analysis.h"
#include "console/analysis/queue_head_counter.h"
#include "console/analysis/streamed_trajectory.h"

namespace qlx::analysis {
namespace {

// One point at 1000 pulses (file line 2); readings every second while the error halves.
struct StepRun {
  StreamedTrajectory trajectory{{1000.0}, {2}, 10};
  std::vector<TraceSample> trace{{0, 0, 0}, {1, 500, 0}, {2, 750, 0}, {3, 875, 0}, {4, 937.5, 0}};
};

TEST(Following, StepErrorsAddUpAsWorkedOutByHand) {
  StepRun run;
  const std::vector<FollowingSample> samples = FollowingErrors(run.trajectory, run.trace);
  ASSERT_EQ(samples.size(), 5U);
  EXPECT_DOUBLE_EQ(samples[2].commanded, 1000);
  EXPECT_DOUBLE_EQ(samples[2].error, 250);

  const FollowingReport r = AnalyseFollowing(run.trajectory, samples, 200.0);
  // The end readings stand for half a second, the others for a whole one: 4 s in all.
  EXPECT_EQ(r.readings, 5U);
  EXPECT_DOUBLE_EQ(r.spanS, 4);
  EXPECT_DOUBLE_EQ(r.mean, (0.5 * 1000 + 500 + 250 + 125 + 0.5 * 62.5) / 4);
  EXPECT_DOUBLE_EQ(r.rms, std::sqrt((0.5 * 1e6 + 250000 + 62500 + 15625 + 0.5 * 3906.25) / 4));
  EXPECT_DOUBLE_EQ(r.maxAbs, 1000);
  EXPECT_DOUBLE_EQ(r.maxAt.timeS, 0);
  EXPECT_EQ(r.maxAt.point, 0);
  EXPECT_EQ(r.maxAt.fileLine, 2U);
  // 1000, 500 and 250 lie above 200: 0.5 + 1 + 1 of the 4 seconds.
  EXPECT_DOUBLE_EQ(r.shareAbove, 2.5 / 4);
  // The one point is the last: from 250 at 2 s to 125 at 3 s the error crosses 200 at 2.4 s.
  EXPECT_TRUE(r.lastPointReached);
  ASSERT_TRUE(r.settlingS);
  EXPECT_DOUBLE_EQ(*r.settlingS, 2.4);
}

TEST(Following, SettlingNeedsTheLastPointAndAnErrorThatStaysBelow) {
  StepRun run;
  const std::vector<FollowingSample> samples = FollowingErrors(run.trajectory, run.trace);
  struct Case {
    double threshold;
    std::optional<double> settling;
  } cases[] = {
      {2000, 0.0},           // below from the start
      {50, std::nullopt},    // still 62.5 at the last reading
      {62.5, std::nullopt},  // not below: equal
  };
  for (const Case& c : cases) {
    const FollowingReport r = AnalyseFollowing(run.trajectory, samples, c.threshold);
    EXPECT_EQ(r.settlingS, c.settling) << c.threshold;
  }
  EXPECT_FALSE(AnalyseFollowing(run.trajectory, samples).settlingS);

  // Two points, the second never executed while read.
  const StreamedTrajectory longer({1000.0, 1000.0}, {}, 10);
  const FollowingReport early = AnalyseFollowing(longer, FollowingErrors(longer, run.trace), 200.0);
  EXPECT_FALSE(early.lastPointReached);
  EXPECT_FALSE(early.settlingS);
  EXPECT_EQ(early.maxAt.fileLine, 0U);
}

// 10 pulses a point, read once a point while the drive is three points (30 pulses) behind;
// after the last point the gap closes by 10 pulses a reading.
TEST(Following, RampFollowedAtAFixedLag) {
  std::vector<double> commanded;
  for (int k = 0; k < 50; ++k) commanded.push_back(10.0 * k);
  const StreamedTrajectory trajectory(commanded, {}, 10);
  std::vector<TraceSample> trace;
  for (int k = 0; k < 50; ++k) trace.push_back({0.01 * k, 10.0 * k - 30, k});
  for (int j = 1; j <= 3; ++j) trace.push_back({0.01 * (49 + j), 460.0 + 10 * j, 49});
  const FollowingReport r = AnalyseFollowing(trajectory, FollowingErrors(trajectory, trace), 15.0);
  EXPECT_DOUBLE_EQ(r.maxAbs, 30);
  EXPECT_EQ(r.maxAt.point, 0);  // the first of the equal ones
  // 50 readings of 30, then 20, 10 and 0, 0.01 s apart: the ends stand for 0.005 s.
  const double sumSquares = 0.005 * 900 + 0.49 * 900 + 0.01 * 400 + 0.01 * 100 + 0.005 * 0;
  EXPECT_NEAR(r.rms, std::sqrt(sumSquares / 0.52), 1e-9);
  EXPECT_NEAR(r.shareAbove, (0.005 + 0.49 + 0.01) / 0.52, 1e-9);
  // The last point is first read at 0.49 s; 20 at 0.50 s and 10 at 0.51 s cross 15 at 0.505 s.
  ASSERT_TRUE(r.settlingS);
  EXPECT_NEAR(*r.settlingS, 0.015, 1e-12);
}

// c(t) = A sin(wt) read at every point of 1 ms, the drive exactly d behind: the error
// 2A sin(wd/2) cos(w(t - d/2)) has the amplitude 2A sin(wd/2), RMS that over sqrt 2, mean 0,
// and peaks at t = d/2 + n/2 s.
TEST(Following, SineFollowedWithADelay) {
  constexpr double kAmplitude = 1000, kDelay = 1.0 / 12;  // period 1 s
  const double w = 2 * std::numbers::pi;
  std::vector<double> commanded;
  std::vector<TraceSample> trace;
  for (int k = 0; k <= 2000; ++k) {
    const double t = k / 1000.0;
    commanded.push_back(kAmplitude * std::sin(w * t));
    trace.push_back({t, kAmplitude * std::sin(w * (t - kDelay)), k});
  }
  const StreamedTrajectory trajectory(commanded, {}, 1);
  const FollowingReport r = AnalyseFollowing(trajectory, FollowingErrors(trajectory, trace));
  const double amplitude = 2 * kAmplitude * std::sin(w * kDelay / 2);  // 517.6
  EXPECT_NEAR(r.rms, amplitude / std::sqrt(2.0), 1e-6 * amplitude);
  EXPECT_NEAR(r.mean, 0, 1e-6 * amplitude);
  EXPECT_NEAR(r.maxAbs, amplitude, 1e-3 * amplitude);
  // d/2 = 41.67 ms: the readings nearest the peaks, every half second, are points 42, 542, ...
  EXPECT_EQ(r.maxAt.point % 500, 42);
  EXPECT_DOUBLE_EQ(r.maxAt.timeS, static_cast<double>(r.maxAt.point) / 1000);
  EXPECT_DOUBLE_EQ(std::abs(r.maxError), r.maxAbs);
}

TEST(Following, ReadingsOutsideTheRunAreLeftOutOrRefused) {
  StepRun run;
  run.trace.insert(run.trace.begin(), {-1, 0, -1});  // before the first point
  EXPECT_EQ(FollowingErrors(run.trajectory, run.trace).size(), 5U);
  std::vector<TraceSample> late = run.trace;
  late.push_back({5, 0, 1});
  EXPECT_THROW(FollowingErrors(run.trajectory, late), std::out_of_range);
  std::vector<TraceSample> backwards = run.trace;
  backwards.push_back({3.5, 0, 0});
  EXPECT_THROW(FollowingErrors(run.trajectory, backwards), std::invalid_argument);
  EXPECT_THROW(FollowingErrors(run.trajectory, {{NAN, 0, 0}}), std::invalid_argument);
  EXPECT_THROW(FollowingErrors(run.trajectory, {{0, INFINITY, 0}}), std::invalid_argument);
  EXPECT_THROW(AnalyseFollowing(run.trajectory, {}, 0.0), std::invalid_argument);
  const FollowingReport none = AnalyseFollowing(run.trajectory, {}, 5.0);
  EXPECT_EQ(none.readings, 0U);
  EXPECT_FALSE(none.lastPointReached);
}

TEST(StreamedTrajectory, FilePointsAsTheDriveAddsThemUp) {
  SpeedPositionData data;
  data.headerPeriod = 5;
  data.positions = {100, 70000, -50};
  data.speeds = {0, 0, 0};
  data.lines = {2, 3, 5};
  struct Case {
    StreamSetup setup;
    std::vector<double> commanded;
    std::vector<std::size_t> lines;
  } cases[] = {
      // 0x7A carries 70000 as its low 16 bits: 4464.
      {{MotionMode::Relative, QueueWrite::Short7A, 1000, 0, 5}, {1100, 5564, 5514}, {2, 3, 5}},
      {{MotionMode::Relative, QueueWrite::Long7C7D, 0, 0, 5}, {100, 70100, 70050}, {2, 3, 5}},
      {{MotionMode::Absolute, QueueWrite::Long7C7D, 1000, 0, 5}, {100, 70000, -50}, {2, 3, 5}},
      // Streamed past the end: a pass starts where the last one ended in relative mode.
      {{MotionMode::Relative, QueueWrite::Long7C7D, 0, 5, 5},
       {100, 70100, 70050, 70150, 140150},
       {2, 3, 5, 2, 3}},
      {{MotionMode::Absolute, QueueWrite::Short7A, 0, 4, 5}, {100, 4464, -50, 100}, {2, 3, 5, 2}},
  };
  for (const Case& c : cases) {
    const StreamedTrajectory t = StreamedTrajectory::FromFile(data, c.setup);
    ASSERT_EQ(t.Size(), c.commanded.size());
    for (std::size_t k = 0; k < t.Size(); ++k) {
      EXPECT_DOUBLE_EQ(t.Commanded(k), c.commanded[k]) << k;
      EXPECT_EQ(t.FileLine(k), c.lines[k]) << k;
    }
    EXPECT_THROW(t.Commanded(t.Size()), std::out_of_range);
  }
  EXPECT_THROW(StreamedTrajectory::FromFile({}, {}), std::invalid_argument);
  EXPECT_THROW(StreamedTrajectory({1, 2}, {2}, 5), std::invalid_argument);
}

TEST(QueueHeadCounter, CountsTheHeadAcrossTheRingsWraps) {
  struct Case {
    int head;
    int ahead;
    std::vector<int> readings;
    std::vector<std::int64_t> executing;
  } cases[] = {
      {0, 0, {0, 1, 127, 0, 5, 5}, {-1, 0, 126, 127, 132, 132}},
      {120, 0, {125, 3, 3, 10}, {4, 10, 10, 17}},
      // Five points of an earlier stream go first.
      {0, 5, {3, 6, 10}, {-1, 0, 4}},
  };
  for (const Case& c : cases) {
    QueueHeadCounter counter(c.head, c.ahead);
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
      EXPECT_EQ(counter.Update(c.readings[i]), c.executing[i]) << c.head << " reading " << i;
    }
  }
  EXPECT_THROW(QueueHeadCounter(128), std::out_of_range);
  QueueHeadCounter counter;
  EXPECT_THROW(counter.Update(-1), std::out_of_range);
}

}  // namespace
}  // namespace qlx::analysis
