// monitor: the main window's monitor readings as CSV rows.
#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "console/cli/commands.h"
#include "console/cli/session.h"
#include "console/cli/terminal.h"
#include "console/run/monitor_csv.h"
#include "console/run/monitor_values.h"

namespace qlx::cli {

namespace {

// A drive that answers no monitor tick for this long ends the command.
constexpr auto kSilenceLimit = std::chrono::seconds(2);

}  // namespace

int CmdMonitor(const Invocation& inv) {
  const CommandArgs args(inv.args, {"--interval", "--count"}, {});
  args.ExpectPositional(0, 0, "monitor [--interval MS] [--count N]");
  // The interval defaults to 100 ms and may range from 1 ms to one hour.
  const auto interval = std::chrono::milliseconds(
      args.Value("--interval") ? ParseInteger(*args.Value("--interval"), 1, 3'600'000, "--interval")
                               : 100);
  // A count of 0 means no limit: the loop then runs until stopRequested is set.
  const std::int64_t count = args.Value("--count")
                                 ? ParseInteger(*args.Value("--count"), 1,
                                                std::numeric_limits<std::int64_t>::max(), "--count")
                                 : 0;
  Session session(inv);
  session.RequireDrive();
  InstallStopHandler();
  DriveLink& link = session.Link();

  using Clock = std::chrono::steady_clock;
  std::fputs(MonitorCsvHeader(false).c_str(), stdout);
  std::fflush(stdout);
  const auto start = Clock::now();
  // next advances by a fixed interval from start, not from the end of each read, so a slow tick
  // does not shift later ones. After an overrun, sleep_until returns at once until the schedule is
  // caught up.
  auto next = start;
  auto lastAnswer = start;
  std::int64_t rows = 0, missed = 0;
  for (std::int64_t tick = 0; (count == 0 || tick < count) && !stopRequested; ++tick) {
    std::this_thread::sleep_until(next);
    next += interval;
    // This is the number of seconds since start, measured after the wait, and it becomes the row's
    // time column.
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    // As the main window's monitor: a silent probe or any unanswered read drops the tick.
    const MonitorValues v = link.ProbeStation(session.Station())
                                ? ReadMonitorValues(link, session.Station())
                                : MonitorValues{};
    session.ThrowIfPortLost();
    if (!v.Complete()) {
      ++missed;
      // lastAnswer starts at the loop's start, so a drive that never answers ends the command
      // after about 2 s. At the default 100 ms, that is around 20 missed ticks.
      if (Clock::now() - lastAnswer > kSilenceLimit) {
        throw CliError(session.DriveName() + " stopped answering (" + std::to_string(rows) +
                       " readings printed, " + std::to_string(missed) + " unanswered)");
      }
      // A missed tick prints no row but still counts toward --count.
      continue;
    }
    lastAnswer = Clock::now();
    std::fputs(MonitorCsvRow(t, std::nullopt, v).c_str(), stdout);
    std::fflush(stdout);
    ++rows;
  }
  // A run that completes still exits with code 1 if any tick went unanswered, for example with "3
  // of 50 readings went unanswered".
  if (missed > 0) {
    throw CliError(std::to_string(missed) + " of " + std::to_string(rows + missed) +
                   " readings went unanswered");
  }
  return 0;
}

}  // namespace qlx::cli
