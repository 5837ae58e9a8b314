// flash: the console's flash download with a progress bar on a terminal.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "console/analysis/flash_trace_collector.h"
#include "console/cli/commands.h"
#include "console/cli/run_analysis_cli.h"
#include "console/cli/session.h"
#include "console/cli/terminal.h"
#include "console/run/flash_downloader.h"
#include "console/run/flash_image.h"
#include "console/run/flash_run.h"

namespace qlx::cli {

namespace {

// The flash trajectory played once it is verified, and with --analyse traced and analysed.
int PlayFlash(const Session& session, const SpeedPositionData& data, const AnalysisArgs& analyse,
              const std::string& path, std::uint32_t checksum) {
  FlashRunOptions options;
  options.station = session.Station();
  options.points = data.positions.size();
  // options.trace points into this collector, so it is declared before RunFlash and lives past it.
  std::unique_ptr<analysis::FlashTraceCollector> collector;
  if (analyse.wanted) {
    collector = std::make_unique<analysis::FlashTraceCollector>(data, analyse.threshold);
    options.trace = collector.get();
  }
  // stopRequested is the flag that CmdFlash also gave the downloader as its cancel flag. A stop
  // during play ends RunFlash with report.interrupted rather than as a failure.
  const FlashRunReport report = RunFlash(session.Link(), options, stopRequested);
  // This is checked before the report is used, so a lost port ends the command with its own
  // message instead of the run's reason.
  session.ThrowIfPortLost();
  RunFacts facts;
  facts.title = std::filesystem::path(path).filename().string();
  char seconds[32];
  // The time is formatted once, so the plain line and the JSON field show the same two-decimal
  // seconds.
  std::snprintf(seconds, sizeof seconds, "%.2f", report.seconds);
  char verified[16];
  std::snprintf(verified, sizeof verified, "0x%08X", checksum);
  facts.plainLines = "played " + std::to_string(report.played) + " points (" +
                     std::to_string(report.passes) + (report.passes == 1 ? " pass" : " passes") +
                     ") in " + seconds + " s\n";
  facts.jsonFields = "\"checksum\": \"" + std::string(verified) +
                     "\", \"played\": " + std::to_string(report.played) +
                     ", \"passes\": " + std::to_string(report.passes) + ", \"seconds\": " + seconds;
  // An interrupted run is not a failure here. Its partial results are still reported, and the
  // interruption is raised only at the end, with exit code 130.
  if (!report.succeeded && !report.interrupted) throw CliError(report.reason);
  if (collector) {
    TracedRunResult run;
    run.readings = report.readings;
    // If the collector never began, the analysis gets a failure text instead of a trace.
    // ReportRunAnalysis then prints the facts and throws.
    if (collector->Begun()) {
      run.trace = collector->Result(report.played);
    } else {
      run.failure = "the run did not start";
    }
    if (collector->PlacedByTime() > 0) {
      run.note = std::to_string(collector->PlacedByTime()) +
                 " readings placed by their time alone: their set position matched no point "
                 "near it";
    }
    ReportRunAnalysis(analyse, run, facts);
  } else {
    std::fputs(facts.plainLines.c_str(), stdout);
  }
  if (report.interrupted) throw CliError("flash run interrupted", kExitInterrupted);
  return 0;
}

}  // namespace

int CmdFlash(const Invocation& inv) {
  // --threshold, --trace and --plot take a value; --run, --analyse and --json are flags. Any other
  // option throws.
  const CommandArgs args(inv.args, {"--threshold", "--trace", "--plot"},
                         {"--run", "--analyse", "--json"});
  args.ExpectPositional(1, 1, "flash FILE [--run " + std::string(kAnalysisUsage) + "]");
  const AnalysisArgs analyse = ReadAnalysisArgs(args);
  const bool play = args.Flag("--run");
  // ReadAnalysisArgs has already refused the analysis options without --analyse; this line refuses
  // --analyse without --run.
  if (analyse.wanted && !play) throw UsageError("--analyse needs --run");
  // The file is loaded and its size checked before the port is opened, so a refused trajectory
  // never reaches the drive.
  const SpeedPositionData data = LoadTrajectory(
      args.Positional()[0], inv.strict ? TrajectoryReading::Strict : TrajectoryReading::Warn);
  if (data.positions.size() > kFlashMaxPoints) {
    throw CliError(args.Positional()[0] + ": " + DescribeFlashOutcome(FlashOutcome::TooManyPoints));
  }
  Session session(inv);
  session.RequireDrive();
  InstallStopHandler();

  LiveLine line;
  FlashDownloader downloader;
  downloader.SetCancelFlag(&stopRequested);
  // The callback holds a reference to line, which lives until CmdFlash returns, past Download.
  // Stages other than WritingWords show a finished line. The words line finishes only when all
  // words are written, for example at 512/512.
  downloader.SetProgressCallback([&line](const FlashProgress& p) {
    switch (p.stage) {
      case FlashStage::Erasing: line.Show("erasing flash...", true); break;
      case FlashStage::WritingWords:
        line.Show(ProgressBar(p.wordsWritten, p.wordsTotal) + " " + std::to_string(p.wordsWritten) +
                      "/" + std::to_string(p.wordsTotal) + " words",
                  p.wordsWritten == p.wordsTotal);
        break;
      case FlashStage::SendingChecksum: line.Show("sending checksum...", true); break;
      case FlashStage::Verifying: line.Show("verifying...", true); break;
    }
  });
  const FlashDownloadResult result = downloader.Download(session.Link(), data, session.Station());
  // This check comes before line.Finish and before the result is read, so a lost port is reported
  // as such.
  session.ThrowIfPortLost();
  line.Finish();
  // This is the downloader's last status text, or empty when it gave none. On success it heads the
  // printed line; on failure it is added in parentheses.
  const std::string shown = result.status.empty() ? "" : result.status.back().text;
  if (!result.Succeeded()) {
    throw CliError("flash download failed: " + DescribeFlashOutcome(result.outcome) +
                   (shown.empty() ? "" : " (" + shown + ")"));
  }
  // JSON stands alone on stdout: the checksum goes into it.
  if (!analyse.json) {
    std::printf("%s: %zu points, checksum 0x%08X verified by %s\n", shown.c_str(),
                data.positions.size(), result.checksum, session.DriveName().c_str());
    std::fflush(stdout);
  }
  // Without --run, the command ends with exit code 0 once the download is verified.
  if (!play) return 0;
  return PlayFlash(session, data, analyse, args.Positional()[0], result.checksum);
}

}  // namespace qlx::cli
