// monitor: the main window's monitor readings as CSV rows.
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "commands.h"
#include "drive_transact.h"
#include "link_state.h"
#include "monitor_values.h"
#include "session.h"
#include "terminal.h"

namespace qlx::cli {

int CmdMonitor(const Invocation& inv) {
  const CommandArgs args(inv.args, {"--interval", "--count"}, {});
  args.ExpectPositional(0, 0, "monitor [--interval MS] [--count N]");
  const auto interval = std::chrono::milliseconds(
      args.Value("--interval") ? ParseInteger(*args.Value("--interval"), 1, 3'600'000, "--interval")
                               : 100);
  const std::int64_t count =
      args.Value("--count")
          ? ParseInteger(*args.Value("--count"), 1, std::numeric_limits<std::int64_t>::max(), "--count")
          : 0;
  Session session(inv);
  session.RequireDrive();
  InstallStopHandler();

  using Clock = std::chrono::steady_clock;
  std::printf("time_s,set_position,actual_position,set_speed_rpm,actual_speed_rpm,queue_head,queue_tail\n");
  std::fflush(stdout);
  const auto start = Clock::now();
  auto next = start;
  std::int64_t rows = 0, missed = 0;
  for (std::int64_t tick = 0; (count == 0 || tick < count) && !StopRequested; ++tick) {
    std::this_thread::sleep_until(next);
    next += interval;
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    // As the main window's monitor: a silent probe or any unanswered read drops the tick.
    const MonitorValues v = ProbeDrive() ? ReadMonitorValues(DriveAddressByte()) : MonitorValues{};
    if (!v.Complete()) {
      ++missed;
      continue;
    }
    std::printf("%.3f,%d,%d,%.1f,%.1f,%u,%u\n", t, *v.setPosition, *v.actualPosition, *v.setSpeed,
                *v.actualSpeed, *v.queueHead, *v.queueTail);
    std::fflush(stdout);
    ++rows;
  }
  if (rows == 0 && missed > 0) throw CliError(session.DriveName() + " did not answer the monitor reads");
  if (missed > 0) {
    std::fprintf(stderr, "qlxctl: %lld of %lld readings went unanswered\n",
                 static_cast<long long>(missed), static_cast<long long>(rows + missed));
  }
  return 0;
}

}  // namespace qlx::cli
