// check: the limits a speed-position file asks of a drive, before it runs.
#include <cstdio>

#include "common/printable_text.h"
#include "common/protocol/drive_protocol.h"
#include "console/analysis/trajectory_limits.h"
#include "console/cli/commands.h"
#include "console/cli/session.h"

namespace qlx::cli {

namespace {

constexpr std::string_view kUsage =
    "check FILE [--max-speed V] [--max-accel A] [--mode 7a|7c7d] [--motion relative|absolute] "
    "[--period MS]";

// Register 313 of the drive at --port.
double DrivePeriod(const Invocation& inv) {
  // The Session is made from the command line's port, baud, address and check options.
  Session session(inv);
  session.RequireDrive();
  // The same register is given as first and last, so one value is read and `first` holds it.
  const auto period = session.Link().ReadPair(session.Station(), reg::kQlxPeriod, reg::kQlxPeriod);
  // The port is checked before the answer, so a lost port reports its own error rather than a
  // missing answer.
  session.ThrowIfPortLost();
  if (!period) throw CliError(session.DriveName() + " does not answer the read of its QLX period");
  // A zero period is refused here rather than handed to the limit check.
  if (period->first == 0) throw CliError(session.DriveName() + " holds a QLX period of 0 ms");
  return period->first;
}

}  // namespace

int CmdCheck(const Invocation& inv) {
  // Only options that take a value are accepted; the command has no flags.
  const CommandArgs args(inv.args, {"--max-speed", "--max-accel", "--mode", "--motion", "--period"},
                         {});
  // Exactly one positional argument, the file; none, or two, throws the usage text.
  args.ExpectPositional(1, 1, kUsage);
  analysis::LimitSetup setup;
  if (const auto v = args.Value("--max-speed")) setup.maxSpeed = ParsePositive(*v, "--max-speed");
  if (const auto v = args.Value("--max-accel")) setup.maxAccel = ParsePositive(*v, "--max-accel");
  if (const auto mode = args.Value("--mode")) {
    if (*mode == "7a") {
      setup.write = analysis::QueueWrite::Short7A;
    } else if (*mode == "7c7d") {
      setup.write = analysis::QueueWrite::Long7C7D;
    } else {
      throw UsageError("--mode takes 7a or 7c7d, not '" + *mode + "'");
    }
  }
  if (const auto motion = args.Value("--motion")) {
    if (*motion == "relative") {
      setup.motion = analysis::MotionMode::Relative;
    } else if (*motion == "absolute") {
      setup.motion = analysis::MotionMode::Absolute;
    } else {
      throw UsageError("--motion takes relative or absolute, not '" + *motion + "'");
    }
  }
  std::optional<double> period;
  if (const auto v = args.Value("--period")) {
    // The period must be a whole number from 1 to 65535 ms.
    period = static_cast<double>(ParseInteger(*v, 1, 65535, "--period"));
  }

  const std::string& path = args.Positional()[0];
  const SpeedPositionData data = LoadTrajectory(path);
  // The drive's period: as given, else as the drive at --port holds it, else the file's own.
  if (!period && !inv.port.empty()) period = DrivePeriod(inv);
  if (!period) {
    // A header period of 0 or less counts as none, and with no other source the command stops.
    if (data.headerPeriod <= 0) {
      throw CliError(path + ": the header gives no QLX period (" +
                     std::to_string(data.headerPeriod) + " ms); give --period MS or --port");
    }
    period = data.headerPeriod;
  }
  setup.periodMs = *period;

  const analysis::LimitReport report = analysis::CheckTrajectoryLimits(data, setup);
  // The file's name as typed may hold control characters: they must not steer the terminal.
  std::fputs(analysis::LimitReportText(PrintableText(path), report).c_str(), stdout);
  // The exit status is 0 when the report lists no violation, kExitFailure otherwise.
  return report.violations.empty() ? 0 : kExitFailure;
}

}  // namespace qlx::cli
