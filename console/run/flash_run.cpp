#include "console/run/flash_run.h"

#include <algorithm>
#include <thread>

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"
#include "console/run/run_state.h"

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

// The drive's run state is looked at this often to see a run that ended by itself.
constexpr auto kStateEvery = std::chrono::milliseconds(50);
// Without a trace the run is waited for in naps this long, so a stop request is seen soon.
constexpr auto kNap = std::chrono::milliseconds(20);
// A drive that should have ended its run by itself gets this long before it is stopped.
constexpr auto kEndGrace = std::chrono::seconds(2);

// `low` read together with another register, placed by a whole read a moment later: the two
// low words differ by what the drive moved between them, far less than half of 16 bits.
std::int64_t Place(std::uint16_t low, std::int32_t whole) {
  const auto moved = static_cast<std::int16_t>(static_cast<std::uint16_t>(low - LowWord(whole)));
  return static_cast<std::int64_t>(whole) + moved;
}

std::string DriveName(std::uint8_t address) { return "drive " + std::to_string(address); }

std::optional<std::uint16_t> ReadRegister(DriveLink& link, std::uint8_t address,
                                          std::uint16_t reg) {
  const auto pair = link.ReadPair(address, reg, reg);
  if (!pair) return std::nullopt;
  return pair->first;
}

}  // namespace

std::optional<FlashReading> ReadFlashPositions(DriveLink& link, std::uint8_t address) {
  const std::uint64_t requestsBefore = link.Counters().requests;
  const Clock::time_point start = Clock::now();
  const auto lows = link.ReadPair(address, reg::kSetPositionLow, reg::kActualPositionLow);
  const Clock::time_point end = Clock::now();
  if (!lows) return std::nullopt;
  FlashReading reading;
  // Retried, the answer belongs to the last attempt, which ended at `end`.
  reading.takenAt =
      link.Counters().requests - requestsBefore == 1 ? start + (end - start) / 2 : end;
  const auto set = link.ReadPair(address, reg::kSetPositionHigh, reg::kSetPositionLow);
  if (!set) return std::nullopt;
  const auto actual = link.ReadPair(address, reg::kActualPositionHigh, reg::kActualPositionLow);
  if (!actual) return std::nullopt;
  reading.setPosition = Place(lows->first, JoinWords(set->first, set->second));
  reading.actualPosition = Place(lows->second, JoinWords(actual->first, actual->second));
  return reading;
}

FlashRunReport RunFlash(DriveLink& link, const FlashRunOptions& options,
                        const std::atomic<bool>& stop) {
  const std::uint8_t address = options.station;
  FlashRunReport report;
  FlashRunTracer* tracer = options.trace;

  const auto period = ReadRegister(link, address, reg::kQlxPeriod);
  const auto interval = ReadRegister(link, address, reg::kFlashRunInterval);
  const auto count = ReadRegister(link, address, reg::kRunCount);
  const auto motion = ReadRegister(link, address, reg::kMotionMode);
  const auto runMode = ReadRegister(link, address, reg::kRunMode);
  const auto set = link.ReadPair(address, reg::kSetPositionHigh, reg::kSetPositionLow);
  if (!period || !interval || !count || !motion || !runMode || !set) {
    report.reason = DriveName(address) + " does not answer the reads of its QLX parameters";
    return report;
  }
  FlashRunSetup setup;
  // A drive takes a period or an interval of 0 as 1.
  setup.periodMs = std::max<int>(1, *period);
  setup.interval = std::max<int>(1, *interval);
  setup.runCount = *count;
  setup.relative = *motion == 0;
  setup.setBefore = JoinWords(set->first, set->second);

  if (!link.WriteRegister(address, reg::kRunMode, 1)) {
    report.reason = DriveName(address) + " did not confirm the flash run mode (register 315 := 1)";
    return report;
  }
  auto restoreMode = [&] { link.WriteRegister(address, reg::kRunMode, *runMode); };
  const Clock::time_point asked = Clock::now();
  if (!WriteRunState(link, address, RunState::Run)) {
    restoreMode();
    report.reason = DriveName(address) + " did not confirm the start (register 316 := 1)";
    return report;
  }
  const Clock::time_point startedAt = asked + (Clock::now() - asked) / 2;
  if (tracer) tracer->Begin(setup, startedAt);

  const Clock::duration pointTime = std::chrono::milliseconds(setup.periodMs * setup.interval);
  const std::uint64_t passes = setup.runCount > 0 ? static_cast<std::uint64_t>(setup.runCount) : 1;
  const auto total = static_cast<std::int64_t>(options.points * passes);
  // A drive that repeats without end is stopped in the middle of the last point of its first
  // pass; one with a run count ends by itself after it, and is waited for a while longer.
  const Clock::time_point stopAt = setup.runCount > 0
                                       ? startedAt + pointTime * (total + 1) + kEndGrace
                                       : startedAt + pointTime * total + pointTime / 2;
  bool endedByItself = false;
  Clock::time_point lastRunning = startedAt, nextStateRead = startedAt + kStateEvery;
  while (!stop.load() && Clock::now() < stopAt) {
    if (tracer) {
      if (const auto reading = ReadFlashPositions(link, address)) {
        tracer->Take(*reading);
        ++report.readings;
      }
    } else {
      std::this_thread::sleep_for(kNap);
    }
    if (link.PortLost()) {
      report.reason = "the port failed (device unplugged or the drive simulator gone)";
      return report;
    }
    if (setup.runCount > 0 && Clock::now() >= nextStateRead) {
      const Clock::time_point readAt = Clock::now();
      nextStateRead = readAt + kStateEvery;
      const auto state = ReadRegister(link, address, reg::kStartStop);
      if (state && *state == 0) {
        endedByItself = true;
        break;
      }
      if (state) lastRunning = readAt;
    }
  }
  report.interrupted = stop.load();
  Clock::time_point stoppedAt;
  if (endedByItself) {
    // Between the last look that saw it running and the one that did not.
    stoppedAt = lastRunning + (nextStateRead - kStateEvery - lastRunning) / 2;
    report.played = static_cast<std::uint64_t>(total);
  } else {
    const Clock::time_point before = Clock::now();
    if (!WriteRunState(link, address, RunState::Stop)) {
      restoreMode();
      report.reason = DriveName(address) + " did not confirm the stop (register 316 := 0)";
      return report;
    }
    stoppedAt = before + (Clock::now() - before) / 2;
    const auto applied = (stoppedAt - startedAt) / pointTime;
    report.played = static_cast<std::uint64_t>(std::clamp<std::int64_t>(applied, 0, total));
  }
  report.passes = options.points > 0 ? (report.played + options.points - 1) / options.points : 0;
  report.seconds = std::chrono::duration<double>(stoppedAt - startedAt).count();
  if (tracer) {
    tracer->Stopped(stoppedAt);
    const Clock::time_point deadline = Clock::now() + options.settleLimit;
    while (!report.interrupted && Clock::now() < deadline && !tracer->Settled(report.played)) {
      if (const auto reading = ReadFlashPositions(link, address)) {
        tracer->Take(*reading);
        ++report.readings;
      }
      if (link.PortLost()) break;
    }
  }
  restoreMode();
  report.succeeded = !report.interrupted;
  if (report.interrupted) report.reason = "interrupted";
  return report;
}

}  // namespace qlx
