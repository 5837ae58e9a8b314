// The virtual drive's true following error against what follows from the points it consumed and
// the actual positions it showed: the drive run in-process with a 20 ms lag, a sine of 120
// points at a 5 ms period, read as often as the test's thread gets to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "console/analysis/following_analysis.h"
#include "sim/drivesim.h"
#include "tests/sim/link_host.h"

namespace qlx::analysis {
namespace {

using Clock = sim::Clock;
constexpr double kLagMs = 20, kPeriodMs = 5;
constexpr int kPoints = 120;

double MsBetween(sim::TimePoint from, sim::TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A reading of the drive: when it was taken (between two clock readings), the set and actual
// positions and the points consumed, which stayed the same over the reading.
struct Reading {
  sim::TimePoint before, after;
  sim::MotionSnapshot motion;
  std::uint64_t consumed = 0;
};

TEST(SimulatorTruth, MatchesTheLagOverTheConsumedPointsAndTheReadings) {
  sim::BusOptions options;
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  options.follow.lagMs = kLagMs;
  options.keepConsumed = 100000;
  sim::DriveSim drive(options);
  drive.Start();
  sim::test::LinkHost host(drive.SlavePath());
  auto send = [&](std::uint8_t code, std::uint16_t w1, std::uint16_t w2) {
    ASSERT_TRUE(host.Exchange(1, code, w1, w2)) << "code " << int{code};
  };
  send(code::kWriteRegister, reg::kQlxPeriod, static_cast<std::uint16_t>(kPeriodMs));
  send(code::kWriteRegister, reg::kMotionMode, 1);  // absolute
  send(code::kMotorEnable, 0, 0);
  for (int k = 0; k < kPoints; ++k) {
    const auto position =
        static_cast<std::int16_t>(std::lround(2000 * std::sin(2 * std::numbers::pi * k / kPoints)));
    send(code::kQueuePoint, static_cast<std::uint16_t>(position), 0);
  }
  send(code::kWriteRegister, reg::kStartStop, 1);

  // Read until the queue has been empty for a few periods; the bound only catches a hang.
  std::vector<Reading> readings;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (drive.FollowingError(1).summary.periods < kPoints + 4) {
    ASSERT_LT(Clock::now(), deadline) << "the drive stopped consuming";
    Reading r;
    r.consumed = drive.Consumed(1).count;
    r.before = Clock::now();
    r.motion = drive.Motion(1);
    r.after = Clock::now();
    if (r.consumed > 0 && drive.Consumed(1).count == r.consumed) readings.push_back(r);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  send(code::kWriteRegister, reg::kStartStop, 0);

  const sim::FollowingErrorTruth truth = drive.FollowingError(1);
  const sim::ConsumedSummary consumed = drive.Consumed(1);
  ASSERT_EQ(consumed.count, static_cast<std::uint64_t>(kPoints));
  ASSERT_TRUE(truth.complete);
  const std::vector<sim::PeriodError>& periods = truth.periods;
  ASSERT_GE(periods.size(), static_cast<std::size_t>(kPoints + 4));

  // From the consumed points alone: each period starts with its point applied, the actual
  // position where the lag left it; after the last point the drive holds it.
  double actual = 0, integral = 0, integralSquare = 0, totalMs = 0, maxAbs = -1;
  std::size_t maxPeriod = 0;
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(k);
    const double commanded = consumed.points[std::min<std::size_t>(k, kPoints - 1)].position;
    const sim::PeriodError& p = periods[k];
    EXPECT_EQ(p.point, std::min<std::uint64_t>(k, kPoints - 1));
    EXPECT_NEAR(MsBetween(periods[0].start, p.start), kPeriodMs * static_cast<double>(k), 1e-6);
    if (k + 1 < periods.size()) {
      EXPECT_NEAR(p.ms, kPeriodMs, 1e-9);
    }
    const double e = commanded - actual;
    const double keep = std::exp(-p.ms / kLagMs);
    EXPECT_NEAR(p.startError, e, 1e-6);
    EXPECT_NEAR(p.endError, e * keep, 1e-6);
    EXPECT_NEAR(p.mean * p.ms, e * kLagMs * (1 - keep), 1e-6);
    EXPECT_NEAR(p.meanSquare * p.ms, e * e * kLagMs / 2 * (1 - keep * keep), 1e-3);
    integral += e * kLagMs * (1 - keep);
    integralSquare += e * e * kLagMs / 2 * (1 - keep * keep);
    totalMs += p.ms;
    if (std::abs(e) > maxAbs) maxAbs = std::abs(e), maxPeriod = k;
    actual = commanded - e * keep;
  }
  const sim::FollowingSummary& s = truth.summary;
  EXPECT_EQ(s.periods, periods.size());
  EXPECT_NEAR(s.totalMs, totalMs, 1e-6);
  EXPECT_NEAR(s.mean, integral / totalMs, 1e-6);
  EXPECT_NEAR(s.rms, std::sqrt(integralSquare / totalMs), 1e-6);
  EXPECT_NEAR(s.maxAbs, maxAbs, 1e-6);
  EXPECT_EQ(s.maxPoint, maxPeriod);
  ASSERT_TRUE(s.maxAt);
  EXPECT_EQ(*s.maxAt, periods[maxPeriod].start);

  // Every reading agrees with the truth at its time, and the analysis reads it alike.
  ASSERT_FALSE(readings.empty());
  std::vector<double> points;
  for (const sim::QueuedPoint& p : consumed.points) points.push_back(p.position);
  const StreamedTrajectory trajectory(points, {}, kPeriodMs);
  std::vector<TraceSample> trace;
  for (const Reading& r : readings) {
    const auto point = static_cast<std::int64_t>(r.consumed) - 1;
    EXPECT_DOUBLE_EQ(r.motion.setPosition, trajectory.Commanded(static_cast<std::size_t>(point)));
    trace.push_back({MsBetween(periods[0].start, r.before) / 1000, r.motion.actualPosition, point});
    // The period the reading fell in, unless a tick came while it was taken.
    auto in =
        std::upper_bound(periods.begin(), periods.end(), r.before,
                         [](sim::TimePoint t, const sim::PeriodError& p) { return t < p.start; });
    if (in == periods.begin()) continue;
    --in;
    if (in + 1 != periods.end() && (in + 1)->start <= r.after) continue;
    const double error = r.motion.setPosition - r.motion.actualPosition;
    const double early = in->startError * std::exp(-MsBetween(in->start, r.before) / kLagMs);
    const double late = in->startError * std::exp(-MsBetween(in->start, r.after) / kLagMs);
    EXPECT_LE(std::abs(error), std::abs(early) + 1e-6);
    EXPECT_GE(std::abs(error), std::abs(late) - 1e-6);
  }
  const std::vector<FollowingSample> samples = FollowingErrors(trajectory, trace);
  ASSERT_EQ(samples.size(), readings.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_DOUBLE_EQ(samples[i].error,
                     readings[i].motion.setPosition - readings[i].motion.actualPosition);
  }
  EXPECT_LE(AnalyseFollowing(trajectory, samples).maxAbs, s.maxAbs + 1e-6);

  const std::string json = drive.ReportJson();
  EXPECT_NE(json.find("\"motion\": {\"lag_ms\": 20, \"max_speed\": null, \"max_accel\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"following_error\": {\"periods\": " + std::to_string(s.periods)),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace qlx::analysis
