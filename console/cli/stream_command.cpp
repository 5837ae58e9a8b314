// stream: a whole stream into the drive's queue, with a live line on a terminal.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "common/protocol/drive_protocol.h"
#include "console/cli/commands.h"
#include "console/cli/run_analysis_cli.h"
#include "console/cli/session.h"
#include "console/cli/terminal.h"
#include "console/run/monitor_recording.h"
#include "console/run/queue_feeder.h"
#include "console/run/stream_run.h"
#include "platform/atomic_file.h"

namespace qlx::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Both the signed and the unsigned 16-bit range are accepted: 40000 fits (unsigned) and -1 fits
// (signed), but 70000 and -40000 do not.
bool FitsSixteenBits(std::int32_t v) { return v >= -32768 && v <= 65535; }

// Positions are warned about only in mode 1 (7a), since 7c7d carries all 32 bits; wide speeds are
// warned about in either mode. The run goes on regardless.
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

// While the queue drains, only the sent count and queue fill are shown. Otherwise the ran-empty
// count follows, and after at least one whole second of stall the stall time truncated to seconds
// (1.9 s shows as 1 s).
std::string LiveText(const StreamProgress& p) {
  std::string text = "sent " + std::to_string(p.sent) + " | queue " + std::to_string(p.waiting) +
                     "/" + std::to_string(kQueueSlots - 1);
  if (p.draining) return text + " | draining";
  text += " | queue ran empty " + std::to_string(p.ranEmpty) + " times";
  const auto stalled = std::chrono::duration_cast<std::chrono::seconds>(p.stalledFor).count();
  if (stalled >= 1) {
    text += " | queue full, drive consumes nothing (" + std::to_string(stalled) + " s)";
  }
  return text;
}

// Fixed(12.26, 1) gives "12.3"; the 64-byte buffer bounds what snprintf writes.
std::string Fixed(double value, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

// For 400 points in 2.0 s with no underrun this gives "sent 400 points in 2.0 s (200 points/s),
// queue ran empty 0 times".
std::string SentLine(const StreamReport& report, double rate) {
  return "sent " + std::to_string(report.sent) + " points in " + Fixed(report.seconds, 1) + " s (" +
         Fixed(rate, 0) + " points/s), queue ran empty " + std::to_string(report.ranEmpty) +
         " times\n";
}

}  // namespace

int CmdStream(const Invocation& inv) {
  // The first list holds options that take a value, the second plain flags, matching the Value and
  // Flag calls below.
  const CommandArgs args(
      inv.args, {"--points", "--seconds", "--mode", "--record", "--threshold", "--trace", "--plot"},
      {"--run", "--append", "--analyse", "--json"});
  args.ExpectPositional(1, 1,
                        "stream FILE [--points N | --seconds S] [--mode 7a|7c7d] [--run] "
                        "[--append] [--record CSV] " +
                            std::string(kAnalysisUsage));
  // Analysis options are read first, so misusing them fails before the file is read or the port
  // opened.
  const AnalysisArgs analyse = ReadAnalysisArgs(args);
  const auto pointsArg = args.Value("--points");
  const auto secondsArg = args.Value("--seconds");
  if (pointsArg && secondsArg) throw UsageError("give --points or --seconds, not both");
  // 1 stands for 7a (the default) and 2 for 7c7d, the values DriveStreamSetup and queueWriteMode
  // take.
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
  const std::string& path = args.Positional()[0];
  // The file is loaded before the port opens, so a bad file fails without touching the drive.
  const SpeedPositionData data = LoadTrajectory(path);

  StreamOptions options;
  options.feed = inv.exactFeed ? FeedMode::Exact : FeedMode::Fast;
  options.startMotion = args.Flag("--run");
  options.append = args.Flag("--append");
  // The file's point count is the default; --points accepts 1 up to the int64 maximum.
  options.points = data.positions.size();
  if (pointsArg) {
    options.points = static_cast<std::uint64_t>(
        ParseInteger(*pointsArg, 1, std::numeric_limits<std::int64_t>::max(), "--points"));
  }
  if (secondsArg) {
    options.duration = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(ParsePositive(*secondsArg, "--seconds")));
  }
  WarnAboutWideValues(data, mode);

  // The session lives until the function returns, so the port stays open through the errors thrown
  // at the end and closes after them.
  Session session(inv);
  session.RequireDrive();
  options.station = session.Station();
  options.queueWriteMode = mode;
  std::unique_ptr<MonitorRecording> recording;
  if (const auto recordPath = args.Value("--record")) {
    try {
      recording = std::make_unique<MonitorRecording>(*recordPath);
    } catch (const platform::FileWriteError& error) {
      throw CliError(error.what());
    }
    const std::uint8_t station = session.Station();
    options.record = [&recording, station](Clock::time_point takenAt, const MonitorValues& values) {
      recording->Append(takenAt, station, values);
    };
  }
  std::unique_ptr<analysis::TraceCollector> collector;
  if (analyse.wanted) {
    // DriveStreamSetup asks the drive for its settings, so it runs after RequireDrive.
    // options.trace only borrows the collector, which outlives RunStream here.
    collector = std::make_unique<analysis::TraceCollector>(data, DriveStreamSetup(session, mode),
                                                           analyse.threshold);
    options.trace = collector.get();
  }
  // Installed just before the run, so RunStream can see Ctrl-C through stopRequested and end the
  // stream cleanly.
  InstallStopHandler();

  LiveLine line;
  const StreamReport report =
      RunStream(session.Link(), data, options, stopRequested,
                [&line](const StreamProgress& p) { line.Show(LiveText(p)); });
  // The live line is finished before any summary is printed, so the summary starts on its own
  // line.
  line.Finish();
  // What the host saw, whatever the end: how many points the drive confirmed.
  const double rate = report.seconds > 0 ? static_cast<double>(report.sent) / report.seconds : 0.0;
  RunFacts facts;
  facts.title = std::filesystem::path(path).filename().string();
  facts.plainLines = SentLine(report, rate);
  // Seconds get three decimals and the rate one; the fields carry no braces, because
  // ReportRunAnalysis places them.
  facts.jsonFields = "\"sent\": " + std::to_string(report.sent) +
                     ", \"seconds\": " + Fixed(report.seconds, 3) +
                     ", \"points_per_s\": " + Fixed(rate, 1) +
                     ", \"ran_empty\": " + std::to_string(report.ranEmpty);
  if (recording) {
    // A recording that cannot be flushed ends the command with the recording's own failure text,
    // before any summary is printed.
    if (!recording->Flush()) throw CliError(*recording->Failure());
    facts.plainLines += "recorded " + std::to_string(recording->Rows()) + " readings to " +
                        recording->Path().string() + "\n";
    facts.jsonFields += ", \"recorded\": " + std::to_string(recording->Rows());
  }
  // With --analyse, ReportRunAnalysis prints the facts together with the analysis; without it,
  // only the plain lines are printed.
  if (collector) {
    try {
      ReportRunAnalysis(analyse, ResultOf(*collector, report.sent), facts);
    } catch (const CliError& error) {
      // The stream's own end is the one to report; what could be analysed was printed.
      if (report.Succeeded()) throw;
      std::fprintf(stderr, "qlxctl: %s\n", error.what());
    }
  } else {
    std::fputs(facts.plainLines.c_str(), stdout);
  }
  std::fflush(stdout);
  // Output is complete and flushed before this point; every end but Done becomes a CliError that
  // carries the confirmed point count or the run's reason, and an interruption uses
  // kExitInterrupted.
  switch (report.end) {
    case StreamEnd::Done: return 0;
    case StreamEnd::Interrupted:
      throw CliError("stream interrupted after " + std::to_string(report.sent) + " points",
                     kExitInterrupted);
    case StreamEnd::PortLost:
      throw CliError(session.PortLostText() + " after " + std::to_string(report.sent) + " points");
    default: throw CliError(report.reason);
  }
}

}  // namespace qlx::cli
