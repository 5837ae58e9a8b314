#include "console/run/stream_run.h"

#include <algorithm>
#include <thread>

#include "common/protocol/drive_protocol.h"
#include "console/run/run_state.h"

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

// The console's feed timer ticks every 5 ms; fast feed paces itself and may look every ms.
Clock::duration TickOf(FeedMode mode) {
  return mode == FeedMode::Exact ? std::chrono::milliseconds(5) : std::chrono::milliseconds(1);
}

// Fast feed sleeps at most this long, so a stop request is seen soon.
constexpr auto kLongestNap = std::chrono::milliseconds(20);

std::string DriveName(std::uint8_t address) {
  return address == kBroadcastAddress ? std::string("the drives at address 255")
                                      : "drive " + std::to_string(address);
}

// One stream, step by step: clear the queue, feed it (starting motion once it is full), let it
// drain, stop the motion. Each step ends the stream early through Finish.
class StreamRun {
 public:
  StreamRun(DriveLink& link, const SpeedPositionData& data, const StreamOptions& options,
            const std::atomic<bool>& stop,
            const std::function<void(const StreamProgress&)>& progress)
      : link_(link),
        data_(data),
        options_(options),
        stop_(stop),
        progress_(progress),
        address_(options.station),
        tracer_(options.trace) {
    state_.queueWriteMode = options.queueWriteMode;
  }

  StreamReport Run() {
    if (!options_.append && !ClearQueue()) return report_;
    if (!BeginTrace()) return report_;
    state_.streaming = true;
    start_ = Clock::now();
    nextReading_ = start_;
    lastMovement_ = start_;
    const bool fed = Feed();
    report_.traceReadings = reader_.Readings();
    if (!fed) return report_;
    NoteDuration();
    const bool interrupted = stop_.load();
    if (motionStarted_) {
      if (!interrupted && !Drain()) return report_;
      if (!StopMotion()) return report_;
    }
    // The drive holds the last point, stopped or not: the readings go on until it settles.
    if (!interrupted && !Settle()) return report_;
    report_.traceReadings = reader_.Readings();
    if (interrupted) Finish(StreamEnd::Interrupted, "interrupted");
    return report_;
  }

 private:
  bool Finish(StreamEnd end, std::string reason) {
    NoteDuration();
    report_.end = end;
    report_.reason = std::move(reason);
    return false;
  }
  void NoteDuration() {
    if (!durationNoted_ && start_ != Clock::time_point{}) {
      report_.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
      durationNoted_ = true;
    }
  }
  std::string After() const { return " after " + std::to_string(report_.sent) + " points"; }
  bool Lost() {
    return Finish(StreamEnd::PortLost,
                  "the port failed (device unplugged or the drive simulator gone)" + After());
  }

  bool ClearQueue() {
    if (link_.WriteRegister(address_, reg::kClearQueue, 1)) return true;
    if (link_.PortLost()) return Lost();
    return Finish(StreamEnd::ClearRefused,
                  DriveName(address_) + " did not confirm clearing its queue (register 309 := 1)");
  }

  bool Done() const {
    if (options_.duration) return Clock::now() - start_ >= *options_.duration;
    return report_.sent >= options_.points;
  }

  // False when the port failed under the reading.
  bool RecordIfDue() {
    if (!options_.record || Clock::now() < nextReading_) return true;
    const Clock::time_point takenAt = Clock::now();
    options_.record(takenAt, ReadMonitorValues(link_, address_));
    nextReading_ = std::max(nextReading_ + options_.recordInterval, takenAt);
    return !link_.PortLost();
  }

  // Where the queue stands before the first point, and the set position the points start from.
  bool BeginTrace() {
    if (!tracer_) return true;
    PointWrite failure = PointWrite::Taken;
    const auto ends = ReadQueueEnds(link_, address_, state_.track, failure);
    if (link_.PortLost()) return Lost();
    if (!ends) {
      // The feed meets the same silence and says so; the run goes on untraced.
      tracer_ = nullptr;
      return true;
    }
    tracer_->Begin({Clock::now(), ends->first, QueuedPoints(ends->first, ends->second)});
    return TraceOnce() || Lost();
  }

  // Readings count once motion runs (or when the stream does not start it).
  bool TraceLive() const { return tracer_ && (motionStarted_ || !options_.startMotion); }

  // Short bursts while the queue holds plenty, so that readings come between them.
  void ShapeBursts() {
    if (options_.feed != FeedMode::Fast) return;
    const bool plenty = QueueReserve(state_, Clock::now()) >= kTraceReserve &&
                        FeedLeavesRoom(state_, ExchangesPerPoint(), reader_.Cost());
    state_.batchLimit = TraceLive() && plenty ? kTraceBatch : 0;
  }

  int ExchangesPerPoint() const { return state_.queueWriteMode == 2 ? 2 : 1; }

  // False when the port failed under the reading.
  bool TraceOnce() {
    auto reading = reader_.Read(link_, address_, nextQuantity_);
    lastTraceAt_ = Clock::now();
    if (link_.PortLost()) return false;
    if (!reading) return true;
    // Between the feed's steps the tail is where the host's writes put it.
    if (state_.track.tail && !state_.track.doubt) {
      reading->tail = *state_.track.tail;
      reading->written = report_.sent;
    }
    nextQuantity_ = tracer_->Take(*reading);
    return true;
  }

  // Readings until `until`, each only when it is done before then, or when the head has gone
  // unread too long. False when the port failed.
  bool TraceUntil(Clock::time_point until) {
    while (TraceLive() && !stop_.load()) {
      const Clock::time_point now = Clock::now();
      if (!ReadingOverdue(state_, lastTraceAt_, now) && now + reader_.Cost() > until) break;
      if (!TraceOnce() || !RecordIfDue()) return false;
    }
    return true;
  }

  // A reading between two bursts of a refill, while the queue holds plenty.
  bool TraceBetweenBursts(const FeedStepResult& step) {
    if (!TraceLive() || state_.batchLimit == 0 || step.pointsSent < state_.batchLimit) return true;
    if (!ReserveAllowsReading(state_, ExchangesPerPoint(), reader_.Cost(), Clock::now())) {
      return true;
    }
    return TraceOnce();
  }

  // After the last point: readings until the drive has settled there.
  bool Settle() {
    if (!tracer_ || !tracer_->Begun()) return true;
    const Clock::time_point deadline = Clock::now() + options_.settleLimit;
    while (!stop_.load() && Clock::now() < deadline && !tracer_->Settled(report_.sent)) {
      if (!TraceOnce() || !RecordIfDue()) return Lost();
    }
    return true;
  }

  bool Feed() {
    const Clock::duration tick = TickOf(options_.feed);
    Clock::time_point nextTick = start_;
    while (!Done() && !stop_.load()) {
      // Fast feed needs the line only once its queue can have room; a tick before then costs
      // nothing.
      const Clock::time_point lineNeeded =
          options_.feed == FeedMode::Fast ? std::max(nextTick, state_.nextCheck) : nextTick;
      if (!TraceUntil(lineNeeded)) return Lost();
      std::this_thread::sleep_until(nextTick);
      nextTick = std::max(nextTick + tick, Clock::now());
      if (!RecordIfDue()) return Lost();
      if (!options_.duration) {
        state_.budget = static_cast<std::int64_t>(options_.points - report_.sent);
      }
      ShapeBursts();
      const FeedStepResult step = PacedFeedStep(link_, options_.feed, address_, data_, state_);
      if (options_.feed == FeedMode::Fast) {
        // Fast feed knows when the queue can have room again: sleep until then, not tick by
        // tick.
        nextTick = std::min(std::max(nextTick, state_.nextCheck), Clock::now() + kLongestNap);
      }
      if (step.skipped) continue;
      if (!AfterStep(step)) return false;
      if (!TraceBetweenBursts(step)) return Lost();
    }
    return true;
  }

  bool AfterStep(const FeedStepResult& step) {
    // Points the drive confirmed count even when a later one of the same step failed: the
    // report says how far the drive got.
    report_.sent += static_cast<std::uint64_t>(step.pointsSent);
    if (step.portLost) return Lost();
    if (step.undetermined) return Finish(StreamEnd::Undetermined, *step.undetermined + After());
    if (link_.Silence() > options_.silenceLimit) {
      return Finish(StreamEnd::DriveSilent, DriveName(address_) + " stopped answering" + After());
    }
    const Clock::time_point now = Clock::now();
    if (step.pointsWaiting) shown_.waiting = *step.pointsWaiting + step.pointsSent;
    if (step.pointsSent > 0 || (step.pointsWaiting && lastHead_ && *lastHead_ != state_.head)) {
      lastMovement_ = now;
    }
    if (step.pointsWaiting) lastHead_ = state_.head;
    NoteEmptying(step);
    if (!StartMotionWhenFull(step)) return false;
    shown_.sent = report_.sent;
    shown_.ranEmpty = report_.ranEmpty;
    shown_.stalledFor = step.noRoom ? Clock::now() - lastMovement_ : Clock::duration{};
    if (progress_) progress_(shown_);
    if (step.noRoom && Clock::now() - lastMovement_ > options_.stallLimit) {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(options_.stallLimit).count();
      return Finish(StreamEnd::Stalled, "the queue is full and " + DriveName(address_) +
                                            " consumed nothing for " + std::to_string(seconds) +
                                            " s (motion not started? --run starts it)" + After());
    }
    return true;
  }

  // Seen empty while points were flowing: the drive ran out (counted once per emptying).
  void NoteEmptying(const FeedStepResult& step) {
    if (!step.pointsWaiting) return;
    const bool empty = *step.pointsWaiting == 0;
    if (empty && report_.sent > static_cast<std::uint64_t>(step.pointsSent) && !sawEmpty_ &&
        (motionStarted_ || !options_.startMotion)) {
      ++report_.ranEmpty;
    }
    sawEmpty_ = empty;
  }

  // Motion starts once the queue is full: seen full, or filled by this burst (fast feed looks
  // again only once the drive can have drained, which it does not before the start).
  bool StartMotionWhenFull(const FeedStepResult& step) {
    if (!options_.startMotion || motionStarted_) return true;
    const bool filled =
        step.stateAnswered && QueuedPoints(state_.head, state_.tail) >= kQueueSlots - 1;
    if (!step.noRoom && !filled && !Done()) return true;
    if (!WriteRunState(link_, address_, RunState::Run)) {
      if (link_.PortLost()) return Lost();
      return Finish(StreamEnd::StartRefused,
                    DriveName(address_) + " did not confirm the start (register 316 := 1)");
    }
    motionStarted_ = true;
    lastMovement_ = Clock::now();
    return true;
  }

  // Lets the drive empty its queue, while it keeps answering.
  bool Drain() {
    const auto period = link_.ReadPair(address_, reg::kQlxPeriod, reg::kQlxPeriod);
    const int periodMs = std::max<int>(1, period ? period->first : 10);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(periodMs * kQueueSlots) + std::chrono::seconds(2);
    shown_.draining = true;
    while (!stop_.load() && Clock::now() < deadline) {
      if (!RecordIfDue()) return Lost();
      PointWrite failure = PointWrite::Taken;
      const auto ends = ReadQueueEnds(link_, address_, state_.track, failure);
      if (link_.PortLost()) return Lost();
      if (ends) {
        shown_.waiting = QueuedPoints(ends->first, ends->second);
        if (progress_) progress_(shown_);
        if (shown_.waiting == 0) break;
      }
      // Traced, the next look comes when the queue can be empty, so readings fit in between.
      const int wait = tracer_ && ends ? std::clamp(shown_.waiting * periodMs, periodMs, 50)
                                       : std::min(periodMs, 50);
      const Clock::time_point next = Clock::now() + std::chrono::milliseconds(wait);
      if (!TraceUntil(next)) return Lost();
      std::this_thread::sleep_until(next);
    }
    return true;
  }

  bool StopMotion() {
    const Clock::time_point asked = Clock::now();
    if (WriteRunState(link_, address_, RunState::Stop)) {
      if (tracer_) tracer_->Stopped(asked + (Clock::now() - asked) / 2);
      return true;
    }
    if (link_.PortLost()) return Lost();
    return Finish(StreamEnd::StopRefused,
                  DriveName(address_) + " did not confirm the stop (register 316 := 0)");
  }

  DriveLink& link_;
  const SpeedPositionData& data_;
  const StreamOptions& options_;
  const std::atomic<bool>& stop_;
  const std::function<void(const StreamProgress&)>& progress_;
  const std::uint8_t address_;
  RunTracer* tracer_;

  StreamReport report_;
  FeederState state_;
  StreamProgress shown_;
  Clock::time_point start_{};
  Clock::time_point nextReading_{};
  Clock::time_point lastMovement_{};
  std::optional<int> lastHead_;
  bool motionStarted_ = false;
  bool sawEmpty_ = false;
  bool durationNoted_ = false;
  TraceReader reader_;
  TraceQuantity nextQuantity_ = TraceQuantity::SetPosition;
  Clock::time_point lastTraceAt_{};
};

}  // namespace

StreamReport RunStream(DriveLink& link, const SpeedPositionData& data, const StreamOptions& options,
                       const std::atomic<bool>& stop,
                       const std::function<void(const StreamProgress&)>& progress) {
  return StreamRun(link, data, options, stop, progress).Run();
}

}  // namespace qlx
