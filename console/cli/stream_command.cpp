// stream: the console's feed step in a paced loop, with a live line on a terminal.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "commands.h"
#include "drive_codes.h"
#include "drive_commands.h"
#include "link_state.h"
#include "queue_feeder.h"
#include "run_state.h"
#include "session.h"
#include "terminal.h"

namespace qlx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The console's feed timer ticks every 5 ms; a step that takes longer just delays the next.
constexpr auto kTick = std::chrono::milliseconds(5);
// A drive that stops answering ends the stream after this long.
constexpr auto kSilenceLimit = std::chrono::seconds(2);

bool FitsSixteenBits(std::int32_t v) { return v >= -32768 && v <= 65535; }

void WarnAboutWideValues(const SpeedPositionData& data, int mode) {
  const bool widePosition = std::any_of(data.positions.begin(), data.positions.end(),
                                        [](std::int32_t v) { return !FitsSixteenBits(v); });
  const bool wideSpeed = std::any_of(data.speeds.begin(), data.speeds.end(),
                                     [](std::int32_t v) { return !FitsSixteenBits(v); });
  if (widePosition && mode == 1) {
    std::fprintf(stderr,
                 "qlxctl: warning: positions beyond 16 bits go out as their low 16 bits with "
                 "--mode 7a; --mode 7c7d sends all 32\n");
  }
  if (wideSpeed) {
    std::fprintf(stderr, "qlxctl: warning: speeds beyond 16 bits go out as their low 16 bits\n");
  }
}

// After the last point: let the drive empty its queue, then stop the motion.
void DrainAndStop(const Session& session, LiveLine& line, std::uint64_t sent) {
  const std::uint8_t address = DriveAddressByte();
  const auto period = ReadPair(address, Reg::QlxPeriod, Reg::QlxPeriod);
  const auto periodMs = std::max<int>(1, period ? period->first : 10);
  const auto deadline = Clock::now() + std::chrono::milliseconds(periodMs * kQueueSlots) +
                        std::chrono::seconds(2);
  while (!StopRequested && Clock::now() < deadline) {
    const auto ends = ReadPair(address, Reg::QueueHead, Reg::QueueTail);
    if (ends) {
      const int waiting = QueuedPoints(ends->first, ends->second);
      line.Show("sent " + std::to_string(sent) + " | draining, " + std::to_string(waiting) +
                " queued");
      if (waiting == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(periodMs, 50)));
  }
  if (!WriteRunState(RunState::Stop)) {
    throw CliError(session.DriveName() + " did not confirm the stop (register 316 := 0)");
  }
}

}  // namespace

int CmdStream(const Invocation& inv) {
  const CommandArgs args(inv.args, {"--points", "--seconds", "--mode"}, {"--run"});
  args.ExpectPositional(1, 1,
                        "stream FILE [--points N | --seconds S] [--mode 7a|7c7d] [--run]");
  const auto pointsArg = args.Value("--points");
  const auto secondsArg = args.Value("--seconds");
  if (pointsArg && secondsArg) throw UsageError("give --points or --seconds, not both");
  int mode = 1;
  if (const auto modeArg = args.Value("--mode")) {
    if (*modeArg == "7a") {
      mode = 1;
    } else if (*modeArg == "7c7d") {
      mode = 2;
    } else {
      throw UsageError("--mode takes 7a or 7c7d, not '" + *modeArg + "'");
    }
  }
  const bool startMotion = args.Flag("--run");
  const std::string& path = args.Positional()[0];
  const SpeedPositionData data = LoadTrajectory(path);

  std::uint64_t target = data.positions.size();
  if (pointsArg) {
    target = static_cast<std::uint64_t>(ParseInteger(*pointsArg, 1, std::numeric_limits<std::int64_t>::max(), "--points"));
  }
  std::optional<Clock::duration> duration;
  if (secondsArg) {
    duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(ParsePositive(*secondsArg, "--seconds")));
    target = std::numeric_limits<std::uint64_t>::max();
  }
  WarnAboutWideValues(data, mode);

  Session session(inv);
  session.RequireDrive();
  QueueWriteMode = mode;
  InstallStopHandler();

  const std::uint8_t address = DriveAddressByte();
  FeederState state;
  state.streaming = true;
  std::uint64_t sent = 0, underRuns = 0;
  bool sawEmpty = false, motionStarted = false;
  int waiting = 0;
  LiveLine line;
  const auto start = Clock::now();
  auto lastAnswer = start;
  auto nextTick = start;

  while (sent < target && !StopRequested) {
    if (duration && Clock::now() - start >= *duration) break;
    std::this_thread::sleep_until(nextTick);
    nextTick = std::max(nextTick + kTick, Clock::now());

    const FeedStepResult step = FeedStep(address, data, state);
    if (step.stateAnswered) {
      lastAnswer = Clock::now();
    } else if (Clock::now() - lastAnswer > kSilenceLimit) {
      line.Finish();
      throw CliError(session.DriveName() + " stopped answering after " + std::to_string(sent) +
                     " points");
    }
    if (step.pointsWaiting) waiting = *step.pointsWaiting;
    if (step.pointSent) ++sent;
    // Seen empty while points were flowing: the drive ran out (counted once per emptying).
    const bool empty = step.stateAnswered && step.queueState == QueueStateValue::Empty;
    if (empty && sent > 0 && !sawEmpty && (motionStarted || !startMotion)) ++underRuns;
    sawEmpty = empty;

    const bool queueHasNoRoom = step.queueState == QueueStateValue::Full ||
                                (step.pointsWaiting && state.tail + 1 == state.head);
    if (startMotion && !motionStarted && (queueHasNoRoom || sent >= target)) {
      if (!WriteRunState(RunState::Run)) {
        line.Finish();
        throw CliError(session.DriveName() + " did not confirm the start (register 316 := 1)");
      }
      motionStarted = true;
    }
    line.Show("sent " + std::to_string(sent) + " | queue " + std::to_string(waiting) + "/" +
              std::to_string(kQueueSlots) + " | under-runs " + std::to_string(underRuns));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (startMotion && motionStarted) DrainAndStop(session, line, sent);
  line.Finish();
  std::printf("sent %llu points in %.1f s (%.0f points/s), under-runs seen %llu\n",
              static_cast<unsigned long long>(sent), seconds, seconds > 0 ? sent / seconds : 0.0,
              static_cast<unsigned long long>(underRuns));
  return 0;
}

}  // namespace qlx::cli
