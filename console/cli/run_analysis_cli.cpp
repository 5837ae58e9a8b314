/*
 * Reports a traced run. It reads a command's analysis options, reads the drive's motion mode and
 * period to set up a stream trace, and wraps a collector's result with its failure text or gap
 * note. ReportRunAnalysis prints the summary as plain lines or as one JSON object, then writes the
 * trace CSV and the PNG plot when they are asked for. ReadAnalysisArgs runs on the command line
 * before any port is opened, and the TracedRunResult it consumes comes from ResultOf or from the
 * caller. The plot step alone creates a QGuiApplication, on the offscreen platform unless one is
 * already set.
 */
#include "console/cli/run_analysis_cli.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <stdexcept>

#include "common/printable_text.h"
#include "common/protocol/drive_protocol.h"
#include "console/analysis/analysis_csv.h"
#include "console/analysis/analysis_summary.h"
#include "console/analysis/following_analysis.h"
#include "console/analysis/number_text.h"
#include "console/analysis/run_plot.h"
#include "platform/atomic_file.h"

namespace qlx::cli {

namespace {

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Readings a second while points ran: the line's spare capacity the trace used.
double PerSecond(const analysis::FollowingReport& report) {
  // N readings span N-1 intervals, so 101 readings over 2 s give 50.0 a second. A span of zero
  // gives 0.
  return report.spanS > 0 ? static_cast<double>(report.readings - 1) / report.spanS : 0.0;
}

void SavePlot(const std::string& path, const std::vector<analysis::FollowingSample>& samples,
              const analysis::FollowingReport& report, const std::string& title) {
  // A picture needs no display: the offscreen platform draws it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps references to argc and argv, so both stay alive for the whole life of
  // app.
  int argc = 1;
  char name[] = "qlxctl";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  analysis::RunPlotOptions options;
  options.texts.title = QString::fromStdString(title);
  analysis::SaveRunPlotPng(samples, report, QFile::decodeName(QByteArray::fromStdString(path)),
                           options);
}

}  // namespace

AnalysisArgs ReadAnalysisArgs(const CommandArgs& args) {
  AnalysisArgs out;
  out.wanted = args.Flag("--analyse");
  out.json = args.Flag("--json");
  // The threshold keeps its default unless --threshold is given.
  if (const auto v = args.Value("--threshold")) out.threshold = ParsePositive(*v, "--threshold");
  out.tracePath = args.Value("--trace");
  out.plotPath = args.Value("--plot");
  // Any analysis option given without --analyse is a usage error with exit code 2.
  if (!out.wanted) {
    for (const char* option : {"--threshold", "--trace", "--plot"}) {
      if (args.Value(option)) throw UsageError(std::string(option) + " needs --analyse");
    }
    if (out.json) throw UsageError("--json needs --analyse");
  }
  return out;
}

analysis::StreamSetup DriveStreamSetup(const Session& session, int mode) {
  DriveLink& link = session.Link();
  const std::uint8_t address = session.Station();
  // Passing the same register as both halves of the pair reads a single register.
  const auto motion = link.ReadPair(address, reg::kMotionMode, reg::kMotionMode);
  session.ThrowIfPortLost();
  if (!motion) throw CliError(session.DriveName() + " does not answer the read of its motion mode");
  const auto period = link.ReadPair(address, reg::kQlxPeriod, reg::kQlxPeriod);
  session.ThrowIfPortLost();
  if (!period) throw CliError(session.DriveName() + " does not answer the read of its QLX period");
  analysis::StreamSetup setup;
  // A motion mode of 0 means relative, and any other value means absolute.
  setup.motion =
      motion->first == 0 ? analysis::MotionMode::Relative : analysis::MotionMode::Absolute;
  // Mode 2 selects Long7C7D; any other mode selects Short7A.
  setup.write = mode == 2 ? analysis::QueueWrite::Long7C7D : analysis::QueueWrite::Short7A;
  // A drive takes a period of 0 as its shortest.
  setup.periodMs = std::max<int>(1, period->first);
  return setup;
}

TracedRunResult ResultOf(analysis::TraceCollector& collector, std::uint64_t sent) {
  TracedRunResult run;
  run.readings = collector.Readings();
  if (!collector.Begun()) {
    run.failure = "the drive did not show its queue before the first point: no trace was taken";
    return run;
  }
  // A logic_error from Result becomes the failure text instead of ending the command. The gap note
  // is kept either way.
  try {
    run.trace = collector.Result(sent);
  } catch (const std::logic_error& error) {
    run.failure = error.what();
  }
  run.note = collector.Gap();
  return run;
}

void ReportRunAnalysis(const AnalysisArgs& args, const TracedRunResult& run,
                       const RunFacts& facts) {
  const std::optional<analysis::CollectedTrace>& collected = run.trace;
  std::vector<analysis::FollowingSample> samples;
  analysis::FollowingReport report;
  // Without a trace, report keeps its default values, so the per-second rate prints as 0.
  if (collected) {
    samples = analysis::FollowingErrors(collected->trajectory, collected->samples);
    report =
        analysis::AnalyseFollowing(collected->trajectory, samples, args.threshold, collected->span);
  }
  const std::optional<std::string>& gap = run.note;
  if (args.json) {
    std::string out = "{" + facts.jsonFields;
    // When jsonFields is empty, the object starts directly with "trace" and no comma.
    if (!facts.jsonFields.empty()) out += ", ";
    out += "\"trace\": {\"readings\": " + std::to_string(run.readings) +
           ", \"per_second\": " + analysis::Decimal(PerSecond(report), 1) +
           ", \"left_out\": " + (gap ? JsonText(*gap) : "null") + "}";
    out += ", \"following_error\": " + analysis::FollowingSummaryJson(report) + "}\n";
    std::fputs(out.c_str(), stdout);
  } else {
    std::string out = facts.plainLines;
    out += "trace: " + std::to_string(run.readings) + " readings of the drive, " +
           analysis::Decimal(PerSecond(report), 1) + " a second while its points ran\n";
    if (gap) out += "trace: " + *gap + "\n";
    out += analysis::FollowingSummaryText(report);
    std::fputs(out.c_str(), stdout);
  }
  std::fflush(stdout);
  // The summary is printed before this throw, so the readings count still shows before the command
  // ends with exit code 1.
  if (!collected) throw CliError("no run analysis: " + run.failure);

  try {
    if (args.tracePath) {
      platform::ReplaceFileAtomically(*args.tracePath,
                                      analysis::FollowingCsv(collected->trajectory, samples));
      // With --json, stdout holds only the JSON object, so these notices are left out.
      if (!args.json) {
        std::printf("wrote %zu readings to %s\n", samples.size(),
                    PrintableText(*args.tracePath).c_str());
      }
    }
    if (args.plotPath) {
      SavePlot(*args.plotPath, samples, report, facts.title);
      if (!args.json) std::printf("wrote the plot to %s\n", PrintableText(*args.plotPath).c_str());
    }
  } catch (const platform::FileWriteError& error) {
    throw CliError(error.what());
  }
  std::fflush(stdout);
}

}  // namespace qlx::cli
