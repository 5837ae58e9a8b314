// One drive on a clock the test controls: queue consumption per period, run modes, moves and
// the motion registers, without a line and without waiting.
#include <gtest/gtest.h>

#include <vector>

#include "common/protocol/crc32_mpeg2.h"
#include "common/protocol/drive_protocol.h"
#include "sim/station.h"

namespace qlx::sim {
namespace {

using namespace std::chrono_literals;

// Fixture with one Station built from default settings at t0_. Each helper executes a command at
// t0_ plus an offset, so every test sets the time explicitly and nothing waits on a real clock.
class StationTest : public ::testing::Test {
 protected:
  StationTest() : station_(StationSettings{}, t0_) {}

  Reply Do(std::uint8_t c, std::uint16_t w1 = 0, std::uint16_t w2 = 0, Millis at = 0ms) {
    return station_.Execute({c, w1, w2}, t0_ + at);
  }
  void Write(std::uint16_t r, std::uint16_t value, Millis at = 0ms) {
    Do(code::kWriteRegister, r, value, at);
  }
  void Queue(std::int16_t position, std::int16_t speed) {
    // Signed values travel as 16-bit words; the casts keep the bit pattern, so -5 goes out as
    // 0xFFFB.
    Do(code::kQueuePoint, static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(speed));
  }
  // Reads a register pair with the high word at `high` and the low word in the next register, and
  // joins them into a signed 32-bit value.
  std::int32_t Register32(std::uint16_t high) {
    return JoinWords(station_.ReadRegister(high),
                     station_.ReadRegister(static_cast<std::uint16_t>(high + 1)));
  }

  // Must stay declared before station_: members are built in declaration order, and the
  // constructor passes t0_ to the Station.
  TimePoint t0_{std::chrono::seconds(1000)};
  Station station_;
};

// With a 10 ms period, the ticks at 10, 20 and 30 ms consume three points by 35 ms. In relative
// mode the set position is 10+20+30 = 60, the speed is the last point's 3, and two points remain.
// The ticks at 40 and 50 ms add -5 and 7 to give 62; the five ticks from 60 to 100 ms find
// nothing.
TEST_F(StationTest, ConsumesOnePointPerPeriodInOrderAndCountsUnderruns) {
  Write(reg::kQlxPeriod, 10);
  const std::vector<QueuedPoint> points = {{10, 1}, {20, 2}, {30, 3}, {-5, -1}, {7, 4}};
  for (const QueuedPoint& p : points)
    Queue(static_cast<std::int16_t>(p.position), static_cast<std::int16_t>(p.speed));
  Write(reg::kStartStop, 1);

  station_.AdvanceTo(t0_ + 35ms);
  EXPECT_EQ(station_.Consumed().Count(), 3U);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 60);  // relative mode adds
  EXPECT_EQ(station_.SetSpeed(), 3);
  EXPECT_EQ(station_.Queue().Count(), 2);

  station_.AdvanceTo(t0_ + 100ms);
  EXPECT_EQ(station_.Consumed().Kept(), points);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 62);
  EXPECT_EQ(station_.Counters().underruns, 5U);  // ticks at 60..100 ms found nothing
  EXPECT_EQ(station_.SetSpeed(), 0);
}

// Absolute mode at 5 ms: the ticks at 5 and 10 ms give 200. Pausing (2) at 11 ms holds that
// position with no underruns. After the restart at 500 ms, a tick at 505 ms gives 300. Stopping at
// 506 ms leaves one point queued.
TEST_F(StationTest, AbsoluteModeSetsThePositionAndPauseHoldsIt) {
  Write(reg::kMotionMode, 1);
  Write(reg::kQlxPeriod, 5);
  for (std::int16_t p : {100, 200, 300, 400}) Queue(p, 1);
  Write(reg::kStartStop, 1);
  station_.AdvanceTo(t0_ + 10ms);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 200);

  Write(reg::kStartStop, 2, 11ms);
  station_.AdvanceTo(t0_ + 500ms);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 200);
  EXPECT_EQ(station_.Counters().underruns, 0U);

  Write(reg::kStartStop, 1, 500ms);
  station_.AdvanceTo(t0_ + 505ms);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 300);
  Write(reg::kStartStop, 0, 506ms);
  station_.AdvanceTo(t0_ + 600ms);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 300);
  EXPECT_EQ(station_.Queue().Count(), 1);
}

// The clock is never advanced and the period is 1000 ms, so no point is consumed. As read here,
// the state is 1 when empty, 3 when holding points (3 while idle, or 5 while running, which is not
// below the limit of 5), 2 while running with 3 points below the limit, and 0 when full.
TEST_F(StationTest, QueueStateReadsLackingDataOnlyWhileRunningBelowTheAlarmLimit) {
  Write(reg::kQueueAlarmLimit, 5);
  Write(reg::kQlxPeriod, 1000);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 1);
  for (int i = 0; i < 3; ++i) Queue(1, 1);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 3);
  Write(reg::kStartStop, 1);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 2);
  for (int i = 0; i < 2; ++i) Queue(1, 1);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 3);
  while (station_.Queue().Count() < PointQueue::kCapacity) Queue(1, 1);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 0);
  // A point beyond kCapacity is not queued and is counted as rejected.
  Queue(9, 9);
  EXPECT_EQ(station_.Counters().pointsRejected, 1U);
  Write(reg::kClearQueue, 1);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueHead), 0);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueTail), 0);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueState), 1);
}

TEST_F(StationTest, PositionAndSpeedPairCarriesThirtyTwoBits) {
  // A speed is queued only together with a position received before it. The position pair joins
  // high word first: 0xFFFEEE90 as a signed value is -70000.
  Do(code::kQueuePointSpeed, 5, 0);  // no position before it: nothing queued
  EXPECT_EQ(station_.Queue().Count(), 0);
  Do(code::kQueuePointPosition, 0xFFFE, 0xEE90);  // -70000
  Do(code::kQueuePointSpeed, 0xFFFB, 0);          // -5
  Do(code::kQueuePointSpeed, 0xFFFB, 0);          // a repeated speed does not queue twice
  ASSERT_EQ(station_.Queue().Contents(), (std::vector<QueuedPoint>{{-70000, -5}}));
  // 0xFFFE read as a signed 16-bit value is -2.
  Do(code::kQueuePoint, 0xFFFE, 0x0005);  // 16-bit values are signed
  EXPECT_EQ(station_.Queue().Contents().back(), (QueuedPoint{-2, 5}));
}

TEST_F(StationTest, ActualFollowsSetWhileEnabledAndSpeedsReadInTenthsOfRpm) {
  Write(reg::kQlxPeriod, 10);
  Queue(1000, 5);
  Write(reg::kStartStop, 1);
  station_.AdvanceTo(t0_ + 10ms);
  EXPECT_EQ(station_.ActualPosition(), 0);  // released: the motor does not move

  // Enabling sets the set position to the actual 0, discarding the 1000 consumed while the motor
  // was released. The next point then counts from 0 again.
  Do(code::kMotorEnable, 0, 0, 10ms);  // the servo locks where the motor is
  EXPECT_EQ(station_.ReadRegister(reg::kEnableState), 1);
  EXPECT_EQ(station_.SetPosition(), 0);
  Queue(1000, 5);
  station_.AdvanceTo(t0_ + 21ms);
  EXPECT_EQ(station_.SetPosition(), 1000);
  EXPECT_GT(station_.ActualPosition(), 0);
  EXPECT_LT(station_.ActualPosition(), 1000);

  // 5 pulses per ms at 10000 pulses per revolution is 30 rpm: 300 tenths.
  const Reply set = Do(code::kReadSetSpeed, 0, 0, 21ms);
  EXPECT_EQ(JoinWords(set.word1, set.word2), 300);
  const Reply actual = Do(code::kReadActualSpeed, 0, 0, 21ms);
  EXPECT_GT(JoinWords(actual.word1, actual.word2), 0);

  station_.AdvanceTo(t0_ + 1000ms);
  EXPECT_NEAR(station_.ActualPosition(), 1000, 0.5);
  // Reads the actual speed twice at the same instant, once for each word of its 32-bit value; with
  // the motor settled at 1000, both halves join to 0.
  EXPECT_EQ(JoinWords(Do(code::kReadActualSpeed, 0, 0, 1000ms).word1,
                      Do(code::kReadActualSpeed, 0, 0, 1000ms).word2),
            0);
}

TEST_F(StationTest, ActualSpeedStaysSteadyWhileTheSetPositionSteps) {
  // 100 pulses every 40 ms: the set position is a staircase, the motor turns at 2.5 pulses/ms.
  Do(code::kMotorEnable);
  // One point of 100 pulses per 40 ms period gives a steady 100 / 40 = 2.5 pulses per ms.
  Write(reg::kQlxPeriod, 40);
  for (int i = 0; i < 100; ++i) Queue(100, 0);
  Write(reg::kStartStop, 1);
  // Read at times that fall anywhere within the period, once the lag has settled.
  for (int ms = 400; ms < 2000; ms += 7) {
    station_.AdvanceTo(t0_ + Millis(ms));
    EXPECT_NEAR(station_.ActualSpeed(), 2.5, 0.01) << ms << " ms";
  }
  // The encoder cleared: the jump of the position is no motion.
  Do(code::kClearEncoder, 0, 0, 2000ms);
  EXPECT_EQ(station_.ActualSpeed(), 0);
}

TEST_F(StationTest, MovesRunToTheTargetAndStopsHaltThem) {
  Do(code::kMotorEnable);
  Do(code::kMoveRelative, 0, 1000);
  Do(code::kMoveStart);
  station_.AdvanceTo(t0_ + 1ms);
  // After 1 ms the set position equals Station::kMoveSpeed; by 5 ms it has reached the 1000 target
  // and stays there.
  EXPECT_DOUBLE_EQ(station_.SetPosition(), Station::kMoveSpeed);
  station_.AdvanceTo(t0_ + 5ms);
  EXPECT_DOUBLE_EQ(station_.SetPosition(), 1000);

  Do(code::kMoveAbsolute, 0xFFFF, 0xFFFF, 5ms);  // -1
  Do(code::kMoveStart, 0, 0, 5ms);
  station_.AdvanceTo(t0_ + 6ms);
  EXPECT_LT(station_.SetPosition(), 1000);
  // An emergency stop sets the set position to the actual one and holds it there while time goes
  // on.
  Do(code::kEmergencyStop, 0, 0, 6ms);
  const double held = station_.SetPosition();
  EXPECT_DOUBLE_EQ(held, station_.ActualPosition());
  station_.AdvanceTo(t0_ + 50ms);
  EXPECT_DOUBLE_EQ(station_.SetPosition(), held);

  Write(reg::kStartStop, 1, 50ms);
  Do(code::kMoveRelative, 0, 10, 50ms);
  Do(code::kMoveStart, 0, 0, 50ms);
  EXPECT_EQ(station_.Counters().movesStarted, 2U);  // the third is refused while QLX runs
  // kStopMotion with word1 = 1 also clears the start/stop register.
  Do(code::kStopMotion, 1, 0, 51ms);
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 0);

  // Clearing the encoder zeroes both the actual and the set position.
  Do(code::kClearEncoder, 0, 0, 52ms);
  EXPECT_EQ(Register32(reg::kActualPositionHigh), 0);
  EXPECT_EQ(Register32(reg::kSetPositionHigh), 0);
}

// The amplitude joins the high and low registers into 1000, the period is 100 ms and the count is
// 2. The sine reaches +1000 at a quarter period and -1000 at three quarters. After two periods
// (200 ms) it stops at 0.
TEST_F(StationTest, SineRunsItsCountOfPeriodsAndStops) {
  Write(reg::kRunMode, 2);
  Write(reg::kSineAmplitudeHigh, 0);
  Write(reg::kSineAmplitudeLow, 1000);
  Write(reg::kSinePeriod, 100);
  Write(reg::kRunCount, 2);
  Write(reg::kStartStop, 1);
  station_.AdvanceTo(t0_ + 25ms);
  EXPECT_NEAR(station_.SetPosition(), 1000, 1e-6);
  station_.AdvanceTo(t0_ + 75ms);
  EXPECT_NEAR(station_.SetPosition(), -1000, 1e-6);
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 1);
  station_.AdvanceTo(t0_ + 250ms);
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 0);
  EXPECT_NEAR(station_.SetPosition(), 0, 1e-6);
}

TEST_F(StationTest, FlashModePlaysTheVerifiedTrajectoryAtItsInterval) {
  Write(reg::kRunMode, 1);
  Write(reg::kStartStop, 1);
  // Flash mode refuses to start until an image has been verified.
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 0);  // nothing verified yet

  const std::vector<std::uint16_t> image = {2, 10, 100, 1, 50, 2};
  Do(code::kFlashErase);
  for (std::uint16_t i = 0; i < image.size(); ++i) Do(code::kFlashWriteWord, i, image[i]);
  const std::uint32_t crc = Crc32Mpeg2Words(image);
  // The CRC-32/MPEG-2 of the written words is sent high word first. A verify reply of two zero
  // words means the image was accepted.
  Do(code::kFlashChecksum, static_cast<std::uint16_t>(crc >> 16), static_cast<std::uint16_t>(crc));
  const Reply verify = Do(code::kFlashVerify);
  ASSERT_EQ(verify.word1, 0);
  ASSERT_EQ(verify.word2, 0);

  Write(reg::kQlxPeriod, 10);
  // With a 10 ms period and an interval of 2, a flash point is played every 20 ms: at 10 ms and
  // again at 30 ms. With a run count of 1, the run stops after the two points.
  Write(reg::kFlashRunInterval, 2);
  Write(reg::kRunCount, 1);
  Write(reg::kStartStop, 1);
  station_.AdvanceTo(t0_ + 10ms);
  EXPECT_EQ(station_.SetPosition(), 100);
  station_.AdvanceTo(t0_ + 29ms);
  EXPECT_EQ(station_.SetPosition(), 100);  // two periods per flash point
  station_.AdvanceTo(t0_ + 30ms);
  EXPECT_EQ(station_.SetPosition(), 150);
  station_.AdvanceTo(t0_ + 100ms);
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 0);
  EXPECT_EQ(station_.Counters().flashPointsPlayed, 2U);
}

// A write echoes the register and its value. Writes to the computed queue tail and an unknown
// start/stop value of 9 leave those registers at 0. A save reply carries the settings' save delay.
TEST_F(StationTest, WritesEchoAndLeaveComputedRegistersAlone) {
  const Reply written = Do(code::kWriteRegister, reg::kQlxPeriod, 4);
  EXPECT_EQ(written.word1, reg::kQlxPeriod);
  EXPECT_EQ(written.word2, 4);
  Do(code::kWriteRegister, reg::kQueueTail, 77);
  EXPECT_EQ(station_.ReadRegister(reg::kQueueTail), 0);
  Do(code::kWriteRegister, reg::kStartStop, 9);
  EXPECT_EQ(station_.ReadRegister(reg::kStartStop), 0);
  const Reply save = Do(code::kSaveToFlash);
  EXPECT_EQ(save.delay, StationSettings{}.saveDelay);
  EXPECT_LT(save.delay, Millis(3000));
}

}  // namespace
}  // namespace qlx::sim
