#include "console/run/stream_run.h"

#include <algorithm>
#include <thread>

#include "console/comm/drive_codes.h"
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

std::string DriveName(const DriveLink& link) {
  return link.DriveAddressByte() == kBroadcastAddress
             ? std::string("the drives at address 255")
             : "drive " + std::to_string(link.DriveAddressByte());
}

}  // namespace

StreamReport RunStream(DriveLink& link, const SpeedPositionData& data, const StreamOptions& options,
                       const std::atomic<bool>& stop,
                       const std::function<void(const StreamProgress&)>& progress) {
  StreamReport report;
  const std::uint8_t address = link.DriveAddressByte();
  auto finish = [&](StreamEnd end, std::string reason) {
    report.end = end;
    report.reason = std::move(reason);
    return report;
  };
  auto lost = [&] {
    return finish(StreamEnd::PortLost,
                  "the port failed (device unplugged or the drive "
                  "simulator gone) after " +
                      std::to_string(report.sent) + " points");
  };

  if (!options.append && !link.WriteRegister(address, Reg::ClearQueue, 1)) {
    if (link.PortLost()) return lost();
    return finish(StreamEnd::ClearRefused,
                  DriveName(link) + " did not confirm clearing its queue (register 309 := 1)");
  }

  FeederState state;
  state.streaming = true;
  StreamProgress shown;
  bool motionStarted = false;
  bool sawEmpty = false;
  std::optional<int> lastHead;
  const Clock::time_point start = Clock::now();
  Clock::time_point lastAnswer = start;
  Clock::time_point lastMovement = start;
  Clock::time_point nextTick = start;
  const Clock::duration tick = TickOf(options.feed);

  auto done = [&] {
    if (options.duration) return Clock::now() - start >= *options.duration;
    return report.sent >= options.points;
  };
  Clock::time_point nextReading = start;
  // False when the port failed under the reading.
  auto recordIfDue = [&] {
    if (!options.record || Clock::now() < nextReading) return true;
    const Clock::time_point takenAt = Clock::now();
    options.record(takenAt, ReadMonitorValues(link, address));
    nextReading = std::max(nextReading + options.recordInterval, takenAt);
    return !link.PortLost();
  };
  while (!done()) {
    if (stop.load()) break;
    std::this_thread::sleep_until(nextTick);
    nextTick = std::max(nextTick + tick, Clock::now());
    if (!recordIfDue()) return lost();

    if (!options.duration) state.budget = static_cast<std::int64_t>(options.points - report.sent);
    const FeedStepResult step = PacedFeedStep(link, options.feed, address, data, state);
    if (options.feed == FeedMode::Fast) {
      // Fast feed knows when the queue can have room again: sleep until then, not tick by tick.
      nextTick = std::min(std::max(nextTick, state.nextCheck), Clock::now() + kLongestNap);
    }
    if (step.skipped) continue;
    // Points the drive confirmed count even when a later one of the same step failed: the
    // report says how far the drive got.
    report.sent += static_cast<std::uint64_t>(step.pointsSent);

    const Clock::time_point now = Clock::now();
    if (step.portLost) return lost();
    if (step.undetermined) return finish(StreamEnd::Undetermined, *step.undetermined);
    if (step.stateAnswered) {
      lastAnswer = now;
    } else if (now - lastAnswer > options.silenceLimit) {
      return finish(StreamEnd::DriveSilent, DriveName(link) + " stopped answering after " +
                                                std::to_string(report.sent) + " points");
    }
    if (step.pointsWaiting) shown.waiting = *step.pointsWaiting + step.pointsSent;
    if (step.pointsSent > 0 || (step.pointsWaiting && lastHead && *lastHead != state.head)) {
      lastMovement = now;
    }
    if (step.pointsWaiting) lastHead = state.head;

    // Seen empty while points were flowing: the drive ran out (counted once per emptying).
    const bool empty = step.pointsWaiting && *step.pointsWaiting == 0;
    if (empty && report.sent > static_cast<std::uint64_t>(step.pointsSent) && !sawEmpty &&
        (motionStarted || !options.startMotion)) {
      ++report.ranEmpty;
    }
    if (step.pointsWaiting) sawEmpty = empty;

    // Motion starts once the queue is full: seen full, or filled by this burst (fast feed looks
    // again only once the drive can have drained, which it does not before the start).
    const bool filled =
        step.stateAnswered && QueuedPoints(state.head, state.tail) >= kQueueSlots - 1;
    if (options.startMotion && !motionStarted && (step.noRoom || filled || done())) {
      if (!WriteRunState(link, RunState::Run)) {
        if (link.PortLost()) return lost();
        return finish(StreamEnd::StartRefused,
                      DriveName(link) + " did not confirm the start (register 316 := 1)");
      }
      motionStarted = true;
      lastMovement = Clock::now();
    }
    shown.sent = report.sent;
    shown.ranEmpty = report.ranEmpty;
    shown.stalledFor = step.noRoom ? Clock::now() - lastMovement : Clock::duration{};
    if (progress) progress(shown);
    if (step.noRoom && Clock::now() - lastMovement > options.stallLimit) {
      return finish(
          StreamEnd::Stalled,
          "the queue is full and " + DriveName(link) + " consumed nothing for " +
              std::to_string(
                  std::chrono::duration_cast<std::chrono::seconds>(options.stallLimit).count()) +
              " s (motion not started? --run starts it) after " + std::to_string(report.sent) +
              " points");
    }
  }
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool interrupted = stop.load();

  if (motionStarted) {
    // Let the drive empty its queue (unless interrupted), then stop the motion.
    const auto period = link.ReadPair(address, Reg::QlxPeriod, Reg::QlxPeriod);
    const int periodMs = std::max<int>(1, period ? period->first : 10);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(periodMs * kQueueSlots) + std::chrono::seconds(2);
    shown.draining = true;
    while (!interrupted && !stop.load() && Clock::now() < deadline) {
      if (!recordIfDue()) return lost();
      const auto ends = link.ReadPair(address, Reg::QueueHead, Reg::QueueTail);
      if (link.PortLost()) return lost();
      if (ends) {
        shown.waiting = QueuedPoints(ends->first, ends->second);
        if (progress) progress(shown);
        if (shown.waiting == 0) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(periodMs, 50)));
    }
    if (!WriteRunState(link, RunState::Stop)) {
      if (link.PortLost()) return lost();
      return finish(StreamEnd::StopRefused,
                    DriveName(link) + " did not confirm the stop (register 316 := 0)");
    }
  }
  if (interrupted) return finish(StreamEnd::Interrupted, "interrupted");
  return report;
}

}  // namespace qlx
