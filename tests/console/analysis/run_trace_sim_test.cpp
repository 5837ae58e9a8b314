// A traced stream into the virtual drive, in-process, against the drive's own truth: a sine at
// a 5 ms period followed with a 20 ms lag, fed and traced as qlxctl stream --run --analyse does
// it. The run analysis of the trace must come out as the truth says, and with a motor that
// cannot accelerate as the file asks, the error must grow where the limit check says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "console/analysis/flash_trace_collector.h"
#include "console/analysis/following_analysis.h"
#include "console/analysis/trace_collector.h"
#include "console/analysis/trajectory_limits.h"
#include "console/run/flash_downloader.h"
#include "console/run/flash_run.h"
#include "console/run/stream_run.h"
#include "sim/drivesim.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/patient_link.h"

namespace qlx::analysis {
namespace {

constexpr double kPeriodMs = 5;
constexpr double kLagMs = 20;

// Whole pulses, as a file holds them: relative files the increments of the rounded positions.
SpeedPositionData FileOf(const std::vector<double>& positions, MotionMode motion) {
  SpeedPositionData data;
  data.headerCount = static_cast<std::int32_t>(positions.size());
  data.headerPeriod = static_cast<std::int32_t>(kPeriodMs);
  std::int32_t before = 0;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const auto at = static_cast<std::int32_t>(std::lround(positions[k]));
    data.positions.push_back(motion == MotionMode::Relative ? at - before : at);
    data.speeds.push_back(0);
    data.lines.push_back(k + 2);
    before = at;
  }
  return data;
}

// A sine of 20 points a cycle under a bell of `width` points around `centre`: one largest swing,
// so the largest error has one place.
double SineBurst(double k, double centre, double width, double amplitude) {
  const double x = k - centre;
  return amplitude * std::exp(-x * x / (2 * width * width)) *
         std::sin(2 * std::numbers::pi * x / 20);
}

// The comparison with the truth needs the run the test sets up: the queue never ran dry and the
// fast line gave readings at least every four periods. A machine too busy for that (the feed's
// and the trace's threads held off for whole periods) gets a few more tries, then the test is
// skipped with the reason; the feed's own figures under load are measured in bench/.
constexpr int kTries = 3;
// Between readings while the points were played (the settling after them is not compared).
double LongestGapMs(const std::vector<FollowingSample>& samples, std::size_t points) {
  double gap = 0;
  std::optional<double> before;
  for (const FollowingSample& sample : samples) {
    if (sample.point < 0 || sample.point >= static_cast<std::int64_t>(points)) continue;
    if (before) gap = std::max(gap, 1000 * (sample.timeS - *before));
    before = sample.timeS;
  }
  return before ? gap : 1e9;
}
bool RanAsSetUp(std::uint64_t underruns, const std::vector<FollowingSample>& samples,
                std::size_t points) {
  return underruns == 0 && LongestGapMs(samples, points) <= 4 * kPeriodMs;
}

struct TracedRun {
  StreamReport stream;
  CollectedTrace trace;
  std::vector<FollowingSample> samples;
  FollowingReport report;
  sim::FollowingErrorTruth truth;
  std::chrono::steady_clock::time_point traceStart;
  sim::TimePoint simStart;
  std::uint64_t underruns = 0;
};

TracedRun Trace(const SpeedPositionData& data, MotionMode motion, int writeMode,
                const sim::FollowModel& follow, std::optional<double> threshold = {}) {
  sim::BusOptions options;
  // A fast line (1 Mbaud, 50 us turnaround): readings several times a period, so that the
  // test looks at what the trace makes of them, not at what a slow line lets through.
  options.timing.baud = 1000000;
  options.timing.turnaround = sim::Micros(50);
  options.follow = follow;
  options.keepConsumed = 100000;
  sim::DriveSim drive(options);
  drive.Start();
  drive.WriteRegister(1, reg::kQlxPeriod, static_cast<std::uint16_t>(kPeriodMs));
  drive.WriteRegister(1, reg::kMotionMode, motion == MotionMode::Relative ? 0 : 1);
  drive.WriteRegister(1, reg::kEnableState, 1);
  test::HostLink host(drive.SlavePath());
  EXPECT_TRUE(host.Opened());
  host.Link().SetTiming(test::PatientTiming());

  StreamSetup setup;
  setup.motion = motion;
  setup.write = writeMode == 2 ? QueueWrite::Long7C7D : QueueWrite::Short7A;
  setup.periodMs = kPeriodMs;
  TraceCollector collector(data, setup, threshold);
  StreamOptions stream;
  stream.points = data.positions.size();
  stream.startMotion = true;
  stream.queueWriteMode = writeMode;
  stream.trace = &collector;
  const std::atomic<bool> stop{false};
  TracedRun run;
  run.stream = RunStream(host.Link(), data, stream, stop, {});
  run.truth = drive.FollowingError(1);
  run.underruns = drive.Counters(1).underruns;
  run.simStart = drive.StartTime();
  run.traceStart = collector.StartTime();
  run.trace = collector.Result(run.stream.sent);
  run.samples = FollowingErrors(run.trace.trajectory, run.trace.samples);
  run.report = AnalyseFollowing(run.trace.trajectory, run.samples, threshold, run.trace.span);
  return run;
}

TEST(TracedRun, FollowingErrorMatchesTheDrivesTruth) {
  struct Case {
    const char* what;
    MotionMode motion;
    int writeMode;
    std::vector<double> positions;
  } cases[2] = {
      {"0x7A, relative", MotionMode::Relative, 1, {}},
      {"0x7C + 0x7D, absolute beyond 16 bits", MotionMode::Absolute, 2, {}},
  };
  for (int k = 0; k < 200; ++k) cases[0].positions.push_back(SineBurst(k, 100, 15, 3000));
  // A smooth ramp to 100000, then the burst about it: the position's low word wraps at 131072.
  for (int k = 0; k < 100; ++k) {
    cases[1].positions.push_back(50000 * (1 - std::cos(std::numbers::pi * k / 100)));
  }
  for (int k = 0; k < 200; ++k) cases[1].positions.push_back(100000 + SineBurst(k, 100, 15, 40000));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::FollowModel lag;
    lag.lagMs = kLagMs;
    const SpeedPositionData data = FileOf(c.positions, c.motion);
    TracedRun run = Trace(data, c.motion, c.writeMode, lag);
    for (int tried = 1;
         tried < kTries && !RanAsSetUp(run.underruns, run.samples, data.positions.size());
         ++tried) {
      run = Trace(data, c.motion, c.writeMode, lag);
    }
    if (!RanAsSetUp(run.underruns, run.samples, data.positions.size())) {
      GTEST_SKIP() << "the machine is too busy: " << run.underruns << " under-runs, readings "
                   << LongestGapMs(run.samples, data.positions.size())
                   << " ms apart at most, in each of " << kTries << " tries";
    }
    ASSERT_TRUE(run.stream.Succeeded()) << run.stream.reason;
    ASSERT_EQ(run.stream.sent, data.positions.size());
    const sim::FollowingSummary& truth = run.truth.summary;
    ASSERT_GE(truth.periods, data.positions.size());
    const FollowingReport& ours = run.report;
    ASSERT_GT(ours.readings, 0U);

    EXPECT_NEAR(ours.rms, truth.rms, 0.05 * truth.rms)
        << ours.readings << " readings, " << run.underruns << " under-runs";
    EXPECT_NEAR(ours.maxAbs, truth.maxAbs, 0.10 * truth.maxAbs);
    // At the right place, within one sample: the truth's largest error, of one period, lies in
    // the period of ours or one beside it, or between the readings either side of ours.
    const auto at = std::find_if(run.samples.begin(), run.samples.end(),
                                 [&](const auto& s) { return s.timeS == ours.maxAt.timeS; });
    ASSERT_NE(at, run.samples.end());
    const std::int64_t before =
        std::min(at->point - 1, at == run.samples.begin() ? at->point : (at - 1)->point);
    const std::int64_t after =
        std::max(at->point + 1, at + 1 == run.samples.end() ? at->point : (at + 1)->point);
    EXPECT_GE(static_cast<std::int64_t>(truth.maxPoint), before) << "ours at " << at->point;
    EXPECT_LE(static_cast<std::int64_t>(truth.maxPoint), after) << "ours at " << at->point;
  }
}

// The same sine played from the drive's flash: the drive does not tell which flash point it
// plays, so the readings are placed by their time and the set position read with them; the
// analysis must still come out as the truth says.
TEST(TracedRun, FlashRunMatchesTheDrivesTruth) {
  std::vector<double> positions;
  for (int k = 0; k < 200; ++k) positions.push_back(SineBurst(k, 100, 15, 3000));
  const SpeedPositionData data = FileOf(positions, MotionMode::Relative);
  struct Played {
    FlashRunReport report;
    FollowingReport ours;
    std::vector<FollowingSample> samples;
    sim::FollowingSummary truth;
    std::uint16_t runModeAfter = 0;
    std::size_t placedByTime = 0;
  };
  auto play = [&data]() -> Played {
    sim::BusOptions options;
    options.timing.baud = 1000000;
    options.timing.turnaround = sim::Micros(50);
    options.eraseDelay = sim::Millis(10);
    options.follow.lagMs = kLagMs;
    sim::DriveSim drive(options);
    drive.Start();
    drive.WriteRegister(1, reg::kQlxPeriod, static_cast<std::uint16_t>(kPeriodMs));
    drive.WriteRegister(1, reg::kEnableState, 1);
    drive.WriteRegister(1, reg::kRunCount, 1);
    test::HostLink host(drive.SlavePath());
    EXPECT_TRUE(host.Opened());
    // A download asked again under a busy machine would still succeed; a failed one would
    // leave nothing to analyse.
    host.Link().SetTiming(test::PatientTiming());
    Played out;
    if (!FlashDownloader().Download(host.Link(), data, 1).Succeeded()) {
      out.report.reason = "the download failed";
      return out;
    }
    FlashTraceCollector collector(data);
    FlashRunOptions run;
    run.station = 1;
    run.points = data.positions.size();
    run.trace = &collector;
    const std::atomic<bool> stop{false};
    out.report = RunFlash(host.Link(), run, stop);
    if (!out.report.succeeded) return out;
    out.runModeAfter = drive.ReadRegister(1, reg::kRunMode);
    out.placedByTime = collector.PlacedByTime();
    const CollectedTrace trace = collector.Result(out.report.played);
    out.samples = FollowingErrors(trace.trajectory, trace.samples);
    out.ours = AnalyseFollowing(trace.trajectory, out.samples, std::nullopt, trace.span);
    out.truth = drive.FollowingError(1).summary;
    return out;
  };
  Played played = play();
  for (int tried = 1; tried < kTries && played.report.succeeded &&
                      !RanAsSetUp(0, played.samples, data.positions.size());
       ++tried) {
    played = play();
  }
  const FlashRunReport& report = played.report;
  ASSERT_TRUE(report.succeeded) << report.reason;
  if (!RanAsSetUp(0, played.samples, data.positions.size())) {
    GTEST_SKIP() << "the machine is too busy: readings "
                 << LongestGapMs(played.samples, data.positions.size())
                 << " ms apart at most, in each of " << kTries << " tries";
  }
  EXPECT_EQ(report.played, data.positions.size());
  EXPECT_EQ(played.runModeAfter, 0) << "the run mode is given back";
  EXPECT_EQ(played.placedByTime, 0U);
  const FollowingReport& ours = played.ours;
  const sim::FollowingSummary& truth = played.truth;
  ASSERT_GT(ours.readings, 0U);
  EXPECT_NEAR(ours.rms, truth.rms, 0.05 * truth.rms);
  EXPECT_NEAR(ours.maxAbs, truth.maxAbs, 0.10 * truth.maxAbs);
  EXPECT_LE(std::abs(ours.maxAt.point - static_cast<std::int64_t>(truth.maxPoint)), 1);
}

// A move from rest that asks for three times the acceleration the motor has. The limit check
// names the point the move starts at, and the run's error grows from there far beyond what the
// lag alone makes of the same file.
TEST(TracedRun, ErrorGrowsWhereTheFileExceedsTheAccelerationLimit) {
  constexpr int kRest = 60, kMove = 40, kDistance = 4000;
  constexpr double kLimit = 0.15;  // pulses/ms²; the move starts at 0.49
  std::vector<double> positions(kRest, 0.0);
  for (int k = kRest; k < kRest + kMove; ++k) {
    positions.push_back(kDistance * (1 - std::cos(std::numbers::pi * (k - kRest + 1) / kMove)) / 2);
  }
  positions.insert(positions.end(), 40, kDistance);
  const SpeedPositionData data = FileOf(positions, MotionMode::Relative);

  LimitSetup limits;
  limits.periodMs = kPeriodMs;
  limits.maxAccel = kLimit;
  const LimitReport check = CheckTrajectoryLimits(data, limits);
  ASSERT_FALSE(check.violations.empty());
  const LimitViolation& first = check.violations.front();
  EXPECT_EQ(first.kind, LimitKind::Acceleration);
  EXPECT_EQ(first.firstPoint, static_cast<std::size_t>(kRest));
  EXPECT_EQ(first.firstLine, static_cast<std::size_t>(kRest + 2));

  // What the lag alone makes of the file: the error as each point is applied.
  double lagOnly = 0, actual = 0, set = 0;
  for (const std::int32_t step : data.positions) {
    set += step;
    const double e = set - actual;
    lagOnly = std::max(lagOnly, std::abs(e));
    actual = set - e * std::exp(-kPeriodMs / kLagMs);
  }

  sim::FollowModel motor;
  motor.lagMs = kLagMs;
  motor.maxAccel = kLimit;
  TracedRun run = Trace(data, MotionMode::Relative, 1, motor);
  // Where the error first grows is known only to within the gap between readings.
  for (int tried = 1;
       tried < kTries && !RanAsSetUp(run.underruns, run.samples, data.positions.size()); ++tried) {
    run = Trace(data, MotionMode::Relative, 1, motor);
  }
  if (!RanAsSetUp(run.underruns, run.samples, data.positions.size())) {
    GTEST_SKIP() << "the machine is too busy: " << run.underruns << " under-runs, readings "
                 << LongestGapMs(run.samples, data.positions.size())
                 << " ms apart at most, in each of " << kTries << " tries";
  }
  ASSERT_TRUE(run.stream.Succeeded()) << run.stream.reason;
  ASSERT_FALSE(run.samples.empty());
  // At rest before the move; then the error outgrows the lag's, from the check's point on.
  for (const FollowingSample& s : run.samples) {
    if (s.point < kRest) {
      EXPECT_EQ(s.error, 0.0) << "point " << s.point;
    }
  }
  const auto beyond = std::find_if(run.samples.begin(), run.samples.end(), [&](const auto& s) {
    return std::abs(s.error) > 1.2 * lagOnly;
  });
  ASSERT_NE(beyond, run.samples.end()) << "lag alone: " << lagOnly;
  EXPECT_GE(beyond->point, static_cast<std::int64_t>(first.firstPoint));
  EXPECT_LE(beyond->point, static_cast<std::int64_t>(first.lastPoint));
  EXPECT_GT(run.report.maxAbs, 2 * lagOnly);
  EXPECT_NEAR(run.report.maxAbs, run.truth.summary.maxAbs, 0.10 * run.truth.summary.maxAbs);
}

}  // namespace
}  // namespace qlx::analysis
