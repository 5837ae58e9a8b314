// Motion of one virtual drive: queue and flash playback on the QLX period, the built-in sine,
// commanded moves, and the actual position following the set position with a first-order lag.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/protocol/drive_protocol.h"
#include "sim/station.h"

namespace qlx::sim {
namespace {

// Signed milliseconds as a double; the result is negative when `to` lies before `from`.
double MsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

Millis Station::Period() const {
  // A period of 0 would stall the clock; the drive treats it as its shortest period.
  return Millis(std::max<int>(1, registers_[reg::kQlxPeriod]));
}

// The span ActualSpeed averages over: for example a 10 ms period during flash playback with an
// interval of 4 gives 40 ms, then capped at kLongestSpeedWindow.
Millis Station::SpeedWindow() const {
  Millis window = Period();
  // Flash playback applies a point every `interval` periods.
  if (ticking_ && activeMode_ == 1) window *= std::max<int>(1, registers_[reg::kFlashRunInterval]);
  return std::min(window, kLongestSpeedWindow);
}

// Averages in pulses per ms from the recorded follow steps rather than from actualVelocity_; the
// start is clipped to the oldest step because earlier positions are no longer kept.
double Station::ActualSpeed() const {
  if (!Enabled() || followSteps_.empty()) return 0;
  const TimePoint from = std::max(lastUpdate_ - SpeedWindow(), followSteps_.front().start);
  const double spanMs = MsBetween(from, lastUpdate_);
  if (spanMs <= 0) return 0;
  return (actualPosition_ - ActualPositionAt(from)) / spanMs;
}

// Rebuilds the actual position from the step covering `at`: steps with a speed move linearly,
// others decay toward their target, e.g. lagMs 10, 10 ms in, from 0 toward 100: keep is e⁻¹, about
// 63.2. Needs at least one step.
double Station::ActualPositionAt(TimePoint at) const {
  // The last step that started at or before `at`.
  auto step = std::upper_bound(followSteps_.begin(), followSteps_.end(), at,
                               [](TimePoint t, const FollowStep& s) { return t < s.start; });
  if (step == followSteps_.begin()) return followSteps_.front().startActual;
  --step;
  if (step->speed) return step->startActual + *step->speed * MsBetween(step->start, at);
  const double keep = std::exp(-MsBetween(step->start, at) / settings_.follow.lagMs);
  return step->target + (step->startActual - step->target) * keep;
}

// Must run before actualPosition_ moves, since the step starts from it. A front step is dropped
// only when the next one starts at or before the window start, so the front still covers
// ActualSpeed's window.
void Station::RecordFollowStep(TimePoint start, double target, std::optional<double> speed) {
  followSteps_.push_back({start, actualPosition_, target, speed});
  // Keep the step that holds the start of the window.
  const TimePoint windowStart = start - SpeedWindow();
  while (followSteps_.size() > 1 && followSteps_[1].start <= windowStart) followSteps_.pop_front();
}

// Written value 0 stops, 1 runs and 2 pauses; a value above 2, or equal to the current one, only
// sets the note. Writing 1 while paused resumes the current run instead of restarting it.
void Station::OnRunStateWritten(std::uint16_t value, TimePoint now, std::string& note) {
  const std::uint16_t old = registers_[reg::kStartStop];
  if (value > 2) {
    note = "run state out of range, unchanged";
    return;
  }
  if (value == old) {
    note = "run state unchanged";
    return;
  }
  if (value == 0) {
    StopRun();
    setSpeed_ = 0;
    note = "QLX stopped";
    return;
  }
  if (value == 2) {
    registers_[reg::kStartStop] = 2;
    ticking_ = false;
    following_.End();
    setSpeed_ = 0;
    pausedAt_ = now;
    note = "QLX paused";
    return;
  }
  if (old == 2) {
    registers_[reg::kStartStop] = 1;
    if (activeMode_ == 2) {
      // Shifting the start by the paused time continues the sine in phase: paused 300 ms in for
      // 500 ms, elapsed resumes at 300 ms.
      sineStart_ += now - pausedAt_;
    } else {
      ticking_ = true;
      nextTick_ = now + Period();
    }
    note = "QLX resumed";
    return;
  }
  StartRun(now, note);
}

// All refusals come before any state changes, so a refused start leaves the run register as it
// was. The sine oscillates around the set position at start.
void Station::StartRun(TimePoint now, std::string& note) {
  const std::uint16_t mode = registers_[reg::kRunMode];
  if (mode == 1 && !flash_.Verified()) {
    note = "run refused: flash trajectory not verified";
    return;
  }
  if (mode == 2 && registers_[reg::kSinePeriod] == 0) {
    note = "run refused: sine period is 0";
    return;
  }
  if (mode > 2) {
    note = "run refused: unknown run mode";
    return;
  }
  // Cancels a commanded move so it cannot fight the run over setPosition_.
  moving_ = false;
  activeMode_ = mode;
  runsDone_ = 0;
  executing_.reset();
  registers_[reg::kStartStop] = 1;
  if (mode == 2) {
    sineActive_ = true;
    sineStart_ = now;
    sineOrigin_ = setPosition_;
    note = "QLX running the sine";
    return;
  }
  ticking_ = true;
  nextTick_ = now + Period();
  flashIndex_ = 0;
  flashTicks_ = 0;
  if (mode == 1) flashPoints_ = flash_.Points();
  note = mode == 0 ? "QLX running from the queue" : "QLX running the flash trajectory";
}

void Station::StopRun() {
  registers_[reg::kStartStop] = 0;
  ticking_ = false;
  sineActive_ = false;
  following_.End();
}

// Only period ticks are discrete events; sine and moves are stepped inside AdvanceTo.
TimePoint Station::NextEvent() const {
  if (ticking_) return nextTick_;
  return TimePoint::max();
}

// Works in slices ending at `now`, the next tick, or 1 ms ahead while a sine or move runs. Set
// position moves first, then the actual follows, then the tick applies its point at the slice end.
// Nothing happens when `now` is not after lastUpdate_.
void Station::AdvanceTo(TimePoint now) {
  while (lastUpdate_ < now) {
    TimePoint stepEnd = now;
    if (ticking_) stepEnd = std::min(stepEnd, nextTick_);
    if (SineRunning() || moving_) stepEnd = std::min(stepEnd, lastUpdate_ + Millis(1));
    const double dtMs = MsBetween(lastUpdate_, stepEnd);
    StepContinuous(stepEnd, dtMs);
    Follow(stepEnd, dtMs);
    lastUpdate_ = stepEnd;
    // Equality holds only when the slice was cut at the tick; adding Period() keeps ticks on a
    // fixed grid, and a long jump runs each missed tick in turn.
    if (ticking_ && stepEnd == nextTick_) {
      Tick();
      nextTick_ += Period();
    }
  }
}

void Station::StepContinuous(TimePoint at, double dtMs) {
  // Snapping to the target when within one step means the move never overshoots.
  if (moving_) {
    const double step = kMoveSpeed * dtMs;
    const double remaining = moveTarget_ - setPosition_;
    if (std::abs(remaining) <= step) {
      setPosition_ = moveTarget_;
      setSpeed_ = 0;
      moving_ = false;
    } else {
      setPosition_ += remaining > 0 ? step : -step;
      setSpeed_ = remaining > 0 ? kMoveSpeed : -kMoveSpeed;
    }
  }
  // Position is origin + A sin(2πt/T) and speed its derivative; with A 1000 and T 1000 ms, 250 ms
  // in gives origin + 1000 at speed 0.
  if (SineRunning()) {
    const double amplitude =
        JoinWords(registers_[reg::kSineAmplitudeHigh], registers_[reg::kSineAmplitudeLow]);
    const double periodMs = std::max<int>(1, registers_[reg::kSinePeriod]);
    double elapsed = MsBetween(sineStart_, at);
    const std::uint16_t runCount = registers_[reg::kRunCount];
    // Clamping elapsed to n whole periods puts the final position on sin(2πn), back at the origin
    // up to rounding.
    if (runCount != 0 && elapsed >= periodMs * runCount) {
      elapsed = periodMs * runCount;
      StopRun();
      setSpeed_ = 0;
    } else {
      setSpeed_ = amplitude * 2 * std::numbers::pi / periodMs *
                  std::cos(2 * std::numbers::pi * elapsed / periodMs);
    }
    setPosition_ = sineOrigin_ + amplitude * std::sin(2 * std::numbers::pi * elapsed / periodMs);
  }
}

// The error is taken before the update, for following_. Unlimited lag uses the exact exponential:
// lag 10 ms, gap 100, 1 ms gives keep 0.905, gap 90.5. The 1e-6 snap lets the decay end exactly on
// the set position.
void Station::Follow(TimePoint end, double dtMs) {
  const double error = setPosition_ - actualPosition_;
  if (!Enabled()) {
    // Released, the motor stands wherever the set position goes.
    RecordFollowStep(lastUpdate_, actualPosition_);
    actualVelocity_ = 0;
    following_.AddLinearStep(error, error, dtMs, end);
    return;
  }
  if (settings_.follow.Limited()) {
    FollowLimited(end, dtMs);
    return;
  }
  RecordFollowStep(lastUpdate_, setPosition_);
  if (dtMs <= 0) return;
  const double keep = std::exp(-dtMs / settings_.follow.lagMs);
  const double before = actualPosition_;
  actualPosition_ = setPosition_ + (actualPosition_ - setPosition_) * keep;
  if (std::abs(actualPosition_ - setPosition_) < 1e-6) actualPosition_ = setPosition_;
  actualVelocity_ = (actualPosition_ - before) / dtMs;
  following_.AddLagStep(error, dtMs, settings_.follow.lagMs, end);
}

// Runs constant-speed substeps of at most kLimitedStepMs; the last ends exactly at `end` so
// duration_cast rounding does not accumulate.
void Station::FollowLimited(TimePoint end, double dtMs) {
  const FollowModel& model = settings_.follow;
  TimePoint at = lastUpdate_;
  for (double left = dtMs; left > 0;) {
    const double h = std::min(left, kLimitedStepMs);
    left -= h;
    const TimePoint stepEnd = left > 0 ? at + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double, std::milli>(h))
                                       : end;
    const double error = setPosition_ - actualPosition_;
    // The speed the lag alone would move at on average over the step, then the motor's limits:
    // its top speed, a speed it can still brake from before the target after this step
    // (v * h + v² / 2a within the error), and its acceleration.
    double speed = error * -std::expm1(-h / model.lagMs) / h;
    // With no top speed the cap is the lag speed itself, so the clamp changes nothing.
    double cap = model.maxSpeed > 0 ? model.maxSpeed : std::abs(speed);
    if (model.maxAccel > 0) {
      const double ah = model.maxAccel * h;
      // For example maxAccel 1, h 1, error 10: (√81 − 1)/2 = 4.
      cap = std::min(cap, (std::sqrt(ah * ah + 8 * model.maxAccel * std::abs(error)) - ah) / 2);
    }
    speed = std::clamp(speed, -cap, cap);
    // Applied last, so the acceleration limit can override the braking cap.
    if (model.maxAccel > 0) {
      speed = std::clamp(speed, actualVelocity_ - model.maxAccel * h,
                         actualVelocity_ + model.maxAccel * h);
    }
    // Recording the speed makes ActualPositionAt interpolate this substep linearly.
    RecordFollowStep(at, setPosition_, speed);
    actualPosition_ += speed * h;
    actualVelocity_ = speed;
    following_.AddLinearStep(error, setPosition_ - actualPosition_, h, stepEnd);
    at = stepEnd;
  }
}

// Called on each executed tick; underruns and flash holds repeat the last index.
void Station::BeginPeriod(std::uint64_t point) {
  executing_ = point;
  following_.Begin(lastUpdate_, point, setPosition_ - actualPosition_);
}

// Motion mode 0 adds the point to the set position; any other mode takes it as absolute.
void Station::ApplyPoint(const QueuedPoint& point) {
  if (registers_[reg::kMotionMode] == 0) {
    setPosition_ += point.position;
  } else {
    setPosition_ = point.position;
  }
  setSpeed_ = point.speed;
}

void Station::Tick() {
  if (activeMode_ == 0) {
    TickQueue();
  } else {
    TickFlash();
  }
}

// An empty queue counts an underrun and holds position; otherwise the applied point's index is
// count − 1, so the third point consumed is 2.
void Station::TickQueue() {
  const std::optional<QueuedPoint> point = queue_.Pop();
  if (!point) {
    ++counters_.underruns;
    setSpeed_ = 0;
    // The drive holds the last point it executed.
    if (executing_) BeginPeriod(*executing_);
    return;
  }
  ApplyPoint(*point);
  consumed_.Add(*point);
  BeginPeriod(consumed_.Count() - 1);
}

// Each point is held for `interval` ticks: with 3, ticks 0, 3, 6 apply points. The wrap check runs
// on the next applying tick, so the last point is held a full interval before a pass ends. Run
// count 0 repeats forever.
void Station::TickFlash() {
  const std::vector<QueuedPoint>& points = flashPoints_;
  if (points.empty()) {
    StopRun();
    return;
  }
  const std::uint32_t interval = std::max<std::uint32_t>(1, registers_[reg::kFlashRunInterval]);
  if (flashTicks_++ % interval != 0) {
    if (executing_) BeginPeriod(*executing_);
    return;
  }
  if (flashIndex_ >= points.size()) {
    flashIndex_ = 0;
    ++runsDone_;
    const std::uint16_t runCount = registers_[reg::kRunCount];
    if (runCount != 0 && runsDone_ >= runCount) {
      StopRun();
      setSpeed_ = 0;
      return;
    }
  }
  ApplyPoint(points[flashIndex_++]);
  ++counters_.flashPointsPlayed;
  BeginPeriod(counters_.flashPointsPlayed - 1);
}

}  // namespace qlx::sim
