// How a drive's actual position follows its set position (lag, speed and acceleration limits) and
// the true following error it records per QLX period, on a clock the test controls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "sim/station.h"

namespace qlx::sim {
namespace {

using namespace std::chrono_literals;

double MsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class FollowingTest : public ::testing::Test {
 protected:
  void Make(const FollowModel& follow) {
    StationSettings settings;
    settings.follow = follow;
    station_ = std::make_unique<Station>(settings, t0_);
    Do(code::kMotorEnable);
    Write(reg::kMotionMode, 1);  // absolute: a point is its set position
  }
  Reply Do(std::uint8_t c, std::uint16_t w1 = 0, std::uint16_t w2 = 0, Millis at = 0ms) {
    return station_->Execute({c, w1, w2}, t0_ + at);
  }
  void Write(std::uint16_t r, std::uint16_t value, Millis at = 0ms) {
    Do(code::kWriteRegister, r, value, at);
  }
  void Queue(std::int16_t position, Millis at = 0ms) {
    Do(code::kQueuePoint, static_cast<std::uint16_t>(position), 0, at);
  }
  void AdvanceTo(Millis at) { station_->AdvanceTo(t0_ + at); }

  TimePoint t0_{std::chrono::seconds(1000)};
  std::unique_ptr<Station> station_;
};

// A step of 1000 pulses held for three points and one period more after the queue ran empty,
// then stopped in the middle of the next period: each period's error decays as
// 1000 * exp(-t / 20 ms) from where the one before ended.
TEST_F(FollowingTest, LagRecordsEveryPeriodOfAStepWithItsExactAverages) {
  Make({});
  Write(reg::kQlxPeriod, 10);
  for (int i = 0; i < 3; ++i) Queue(1000);
  Write(reg::kStartStop, 1);
  Write(reg::kStartStop, 0, 45ms);  // ticks at 10, 20, 30 (points), 40 (empty), stop at 45

  const double lag = 20;
  const std::vector<PeriodError> periods = station_->Following().Kept();
  ASSERT_EQ(periods.size(), 4U);
  double integralSquare = 0, integral = 0;
  for (std::size_t k = 0; k < periods.size(); ++k) {
    const PeriodError& p = periods[k];
    const double length = k < 3 ? 10 : 5;
    const double start = 1000 * std::exp(-10.0 * static_cast<double>(k) / lag);
    SCOPED_TRACE(k);
    EXPECT_EQ(p.point, std::min<std::uint64_t>(k, 2));  // the empty queue holds point 2
    EXPECT_DOUBLE_EQ(MsBetween(t0_, p.start), 10.0 * static_cast<double>(k + 1));
    EXPECT_DOUBLE_EQ(p.ms, length);
    EXPECT_NEAR(p.startError, start, 1e-9);
    EXPECT_NEAR(p.endError, start * std::exp(-length / lag), 1e-9);
    EXPECT_NEAR(p.mean, start * lag * (1 - std::exp(-length / lag)) / length, 1e-9);
    EXPECT_NEAR(p.meanSquare, start * start * lag / 2 * (1 - std::exp(-2 * length / lag)) / length,
                1e-6);
    integral += p.mean * length;
    integralSquare += p.meanSquare * length;
  }
  const FollowingSummary summary = station_->Following().Summary();
  EXPECT_EQ(summary.periods, 4U);
  EXPECT_DOUBLE_EQ(summary.totalMs, 35);
  EXPECT_NEAR(summary.maxAbs, 1000, 1e-9);
  ASSERT_TRUE(summary.maxAt);
  EXPECT_DOUBLE_EQ(MsBetween(t0_, *summary.maxAt), 10);
  EXPECT_EQ(summary.maxPoint, 0U);
  EXPECT_NEAR(summary.mean, integral / 35, 1e-9);
  EXPECT_NEAR(summary.rms, std::sqrt(integralSquare / 35), 1e-9);
  EXPECT_TRUE(station_->Following().Complete());

  // Nothing is executed while stopped; the next run counts on from the consumed points.
  AdvanceTo(200ms);
  EXPECT_EQ(station_->Following().Summary().periods, 4U);
  Queue(0, 200ms);
  Write(reg::kStartStop, 1, 200ms);
  AdvanceTo(215ms);
  EXPECT_EQ(station_->Following().Kept().back().point, 3U);
  EXPECT_EQ(station_->Following().Summary().periods, 5U);
}

TEST_F(FollowingTest, AQueueRunThatNeverGotAPointAndTheSineRecordNothing) {
  Make({});
  Write(reg::kQlxPeriod, 5);
  Write(reg::kStartStop, 1);
  AdvanceTo(100ms);
  Write(reg::kStartStop, 0, 100ms);
  Write(reg::kRunMode, 2, 100ms);
  Write(reg::kStartStop, 1, 100ms);
  AdvanceTo(400ms);
  const FollowingSummary summary = station_->Following().Summary();
  EXPECT_EQ(summary.periods, 0U);
  EXPECT_FALSE(summary.maxAt);
  EXPECT_NE(station_->SetPosition(), 0);  // the sine did move
}

// The motor reaches its top speed and stays there while the set position is far ahead.
TEST_F(FollowingTest, SpeedLimitMakesTheActualPositionFallBehind) {
  Make({.lagMs = 1, .maxSpeed = 2, .maxAccel = 0});
  Write(reg::kQlxPeriod, 50);
  for (int i = 0; i < 4; ++i) Queue(1000);
  Write(reg::kStartStop, 1);
  for (int ms = 60; ms <= 250; ms += 7) {
    AdvanceTo(Millis(ms));
    SCOPED_TRACE(ms);
    EXPECT_NEAR(station_->ActualPosition(), 2.0 * (ms - 50), 1e-6);
    // The speed is measured over a period, 50 ms.
    if (ms >= 100) {
      EXPECT_NEAR(station_->ActualSpeed(), 2, 1e-6);
    }
  }
  // The error of a period falls by the 100 pulses the motor covers in it.
  const std::vector<PeriodError> periods = station_->Following().Kept();
  ASSERT_GE(periods.size(), 3U);
  EXPECT_NEAR(periods[1].startError, 900, 1e-6);
  EXPECT_NEAR(periods[1].endError, 800, 1e-6);
  EXPECT_NEAR(periods[1].mean, 850, 1e-6);
  EXPECT_NEAR(periods[1].meanSquare, (900.0 * 900 + 900.0 * 800 + 800.0 * 800) / 3, 1e-3);
}

// 0.01 pulses/ms²: half of a 1000-pulse move takes sqrt(1000 / 0.01) = 316 ms; the motor brakes
// in time and comes to rest at the target.
TEST_F(FollowingTest, AccelerationLimitRampsTheSpeedAndBrakesInTime) {
  Make({.lagMs = 1, .maxSpeed = 0, .maxAccel = 0.01});
  Write(reg::kQlxPeriod, 10);
  Queue(1000);
  Write(reg::kStartStop, 1);
  AdvanceTo(110ms);  // 100 ms after the point
  EXPECT_NEAR(station_->ActualPosition(), 0.5 * 0.01 * 100 * 100, 0.2);
  double before = station_->ActualPosition();
  for (int ms = 120; ms <= 1200; ms += 10) {
    AdvanceTo(Millis(ms));
    ASSERT_GE(station_->ActualPosition(), before - 1e-3) << ms << " ms: it moves one way only";
    ASSERT_LE(station_->ActualPosition(), 1000 + 1e-3) << ms << " ms: no overshoot";
    before = station_->ActualPosition();
  }
  EXPECT_NEAR(station_->ActualPosition(), 1000, 1e-3);
  EXPECT_NEAR(station_->ActualSpeed(), 0, 1e-3);
  const FollowingSummary summary = station_->Following().Summary();
  EXPECT_NEAR(summary.maxAbs, 1000, 1e-9);
  EXPECT_EQ(summary.maxPoint, 0U);
}

// Without limits the actual position is the lag's own, whichever steps the clock takes.
TEST_F(FollowingTest, LimitsThatNeverBindLeaveTheLagAsItIs) {
  Make({.lagMs = 20, .maxSpeed = 1e6, .maxAccel = 0});
  Write(reg::kQlxPeriod, 10);
  Queue(1000);
  Write(reg::kStartStop, 1);
  AdvanceTo(10ms);
  for (int ms = 13; ms <= 80; ms += 3) {
    AdvanceTo(Millis(ms));
    EXPECT_NEAR(station_->ActualPosition(), 1000 * (1 - std::exp(-(ms - 10) / 20.0)), 1e-6);
  }
}

TEST(FollowModelSettings, ALagOfZeroIsRefused) {
  StationSettings settings;
  settings.follow.lagMs = 0;
  EXPECT_THROW(Station(settings, TimePoint{}), std::invalid_argument);
}

}  // namespace
}  // namespace qlx::sim
