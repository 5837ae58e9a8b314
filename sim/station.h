// One virtual drive: its registers, point queue, flash and motion, and how it executes a
// request. Knows nothing of the line: the bus hands it requests that passed the check.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "sim/consumed_log.h"
#include "sim/flash_memory.h"
#include "sim/follow_model.h"
#include "sim/following_truth.h"
#include "sim/point_queue.h"
#include "sim/sim_clock.h"

namespace qlx::sim {

struct StationSettings {
  std::uint8_t address = 1;
  Millis eraseDelay{1000};
  Millis saveDelay{500};
  std::size_t keepConsumed = 1000;  // also the periods of the following error kept at each end
  FollowModel follow;
};

struct Request {
  std::uint8_t code = 0;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
};

struct Reply {
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  Micros delay{0};   // time the drive needs before it can answer
  std::string note;  // what the drive did, for the log
};

struct StationCounters {
  std::uint64_t requests = 0;
  std::uint64_t pointsQueued = 0;
  std::uint64_t pointsRejected = 0;  // arrived while the queue was full
  std::uint64_t underruns = 0;       // periods that found the queue empty while running
  std::uint64_t flashPointsPlayed = 0;
  std::uint64_t flashWordsRejected = 0;
  std::uint64_t saves = 0;
  std::uint64_t faultClears = 0;
  std::uint64_t emergencyStops = 0;
  std::uint64_t movesStarted = 0;
};

class Station {
 public:
  // Pulses per motor revolution, for speeds reported in tenths of rpm.
  static constexpr double kPulsesPerRevolution = 10000.0;
  // Default time constant of the actual position following the set position.
  static constexpr double kFollowLagMs = FollowModel{}.lagMs;
  // Longest step of the motion under a speed or acceleration limit.
  static constexpr double kLimitedStepMs = 0.1;
  // Longest window the actual speed is measured over.
  static constexpr Millis kLongestSpeedWindow{1000};
  // Speed of a commanded move, pulses per ms (3000 rpm).
  static constexpr double kMoveSpeed = 500.0;

  Station(const StationSettings& settings, TimePoint now);

  std::uint8_t Address() const { return settings_.address; }

  // Brings motion up to now, then executes. Every request the drive knows gets a reply.
  Reply Execute(const Request& request, TimePoint now);

  void AdvanceTo(TimePoint now);
  // When motion next needs the clock (a queue or flash tick), TimePoint::max() if never.
  TimePoint NextEvent() const;

  std::uint16_t ReadRegister(std::uint16_t number) const;
  // As a register write request would; returns a note for the log.
  std::string WriteRegister(std::uint16_t number, std::uint16_t value, TimePoint now);

  const PointQueue& Queue() const { return queue_; }
  const FlashMemory& Flash() const { return flash_; }
  const ConsumedLog& Consumed() const { return consumed_; }
  // The set position of the point being executed minus the actual position, every period.
  const FollowingTruth& Following() const { return following_; }
  const FollowModel& Follows() const { return settings_.follow; }
  const StationCounters& Counters() const { return counters_; }
  double SetPosition() const { return setPosition_; }
  double ActualPosition() const { return actualPosition_; }
  // Pulses per ms.
  double SetSpeed() const { return setSpeed_; }
  // Pulses per ms: how far the actual position moved over the last SpeedWindow(), as a drive
  // measures speed from its encoder. The window is the time between two trajectory points, so
  // the steps of the set position do not show as ripple.
  double ActualSpeed() const;
  Millis SpeedWindow() const;

 private:
  enum class PendingMove { None, Absolute, Relative };

  Reply QueueRequest(const Request& request);
  Reply FlashRequest(const Request& request);
  Reply MotionRequest(const Request& request, TimePoint now);

  // Motion (station_motion.cpp).
  void OnRunStateWritten(std::uint16_t value, TimePoint now, std::string& note);
  void StartRun(TimePoint now, std::string& note);
  void StopRun();
  void Tick();
  void TickQueue();
  void TickFlash();
  void StepContinuous(TimePoint at, double dtMs);
  // Moves the actual position from lastUpdate_ to `end`.
  void Follow(TimePoint end, double dtMs);
  void FollowLimited(TimePoint end, double dtMs);
  // Remembers the motion step about to be followed from `start`, forgets what lies before the
  // speed window. The actual position approaches `target` with the lag, or, with a `speed`,
  // moves at that speed (pulses per ms).
  void RecordFollowStep(TimePoint start, double target, std::optional<double> speed = {});
  // A point is executed from now on (the one executed before, again, when none came).
  void BeginPeriod(std::uint64_t point);
  double ActualPositionAt(TimePoint at) const;
  Millis Period() const;
  bool Enabled() const { return registers_[reg::kEnableState] != 0; }
  bool SineRunning() const { return sineActive_ && registers_[reg::kStartStop] == 1; }
  void ApplyPoint(const QueuedPoint& point);

  StationSettings settings_;
  std::vector<std::uint16_t> registers_;
  PointQueue queue_;
  FlashMemory flash_;
  ConsumedLog consumed_;
  StationCounters counters_;

  // 32-bit position of a 0x7C waiting for its 0x7D.
  bool positionPending_ = false;
  std::int32_t pendingPosition_ = 0;

  PendingMove pendingMove_ = PendingMove::None;
  std::int32_t pendingMoveValue_ = 0;
  bool moving_ = false;
  double moveTarget_ = 0;

  double setPosition_ = 0;
  double actualPosition_ = 0;
  double setSpeed_ = 0;

  // One motion step of the actual position: from `start` it approached `target` from
  // `startActual` (target = startActual while released: the motor stands), or moved at `speed`.
  struct FollowStep {
    TimePoint start;
    double startActual = 0;
    double target = 0;
    std::optional<double> speed;
  };
  // The steps since the start of the speed window, oldest first. Emptied when the encoder is
  // cleared: the position jump is no motion.
  std::deque<FollowStep> followSteps_;
  // Pulses per ms, for the acceleration limit.
  double actualVelocity_ = 0;
  FollowingTruth following_;
  // The point the current run executes, counted from the drive's first one.
  std::optional<std::uint64_t> executing_;

  TimePoint lastUpdate_;
  // The run mode the current run started in; a change of the register applies to the next run.
  std::uint16_t activeMode_ = 0;
  bool ticking_ = false;
  TimePoint nextTick_;
  TimePoint pausedAt_;
  bool sineActive_ = false;
  TimePoint sineStart_;
  double sineOrigin_ = 0;
  std::vector<QueuedPoint> flashPoints_;
  std::size_t flashIndex_ = 0;
  std::uint32_t flashTicks_ = 0;
  std::uint32_t runsDone_ = 0;
};

// Splits a signed 32-bit value into two words, bits 31..16 first.
inline void SplitWords(std::int32_t value, std::uint16_t& high, std::uint16_t& low) {
  const auto bits = static_cast<std::uint32_t>(value);
  high = static_cast<std::uint16_t>(bits >> 16);
  low = static_cast<std::uint16_t>(bits & 0xFFFFU);
}

inline std::int32_t JoinWords(std::uint16_t high, std::uint16_t low) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | low);
}

}  // namespace qlx::sim
