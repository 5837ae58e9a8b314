// The run analysis of qlxctl's runs (stream --analyse): its options, the drive's setup it needs,
// and its output: the figures on stdout (plain lines or JSON), the readings as CSV, the plot as
// a PNG picture.
#pragma once

#include <optional>
#include <string>

#include "console/analysis/streamed_trajectory.h"
#include "console/analysis/trace_collector.h"
#include "console/cli/cli_options.h"
#include "console/cli/session.h"

namespace qlx::cli {

inline constexpr std::string_view kAnalysisUsage =
    "[--analyse [--threshold N] [--trace CSV] [--plot PNG] [--json]]";

struct AnalysisArgs {
  bool wanted = false;
  std::optional<double> threshold;  // pulses
  std::optional<std::string> tracePath;
  std::optional<std::string> plotPath;
  bool json = false;
};

// Throws a usage error for an analysis option without --analyse.
AnalysisArgs ReadAnalysisArgs(const CommandArgs& args);

// The drive's motion mode (register 45) and QLX period (313), with the queue write of `mode`
// (1 0x7A, 2 0x7C + 0x7D). Throws CliError when the drive does not answer.
analysis::StreamSetup DriveStreamSetup(const Session& session, int mode);

// What the run was, for the output beside the analysis.
struct RunFacts {
  std::string plainLines;  // the run's own lines ("sent ... points ..."), each ending in \n
  std::string jsonFields;  // the same as JSON members ("\"sent\": 400, ..."), no braces
  std::string title;       // the plot's title: the file's name
};

// What a traced run gives its analysis.
struct TracedRunResult {
  std::optional<analysis::CollectedTrace> trace;  // none when the run cannot be analysed
  std::string failure;                            // why, then
  std::uint64_t readings = 0;                     // every reading taken
  std::optional<std::string> note;                // readings left out, or placed by time only
};

// The readings of a stream of `sent` points.
TracedRunResult ResultOf(analysis::TraceCollector& collector, std::uint64_t sent);

// Prints the run's facts and its analysis on stdout and writes the files asked for. Throws
// CliError when the run cannot be analysed or a file cannot be written.
void ReportRunAnalysis(const AnalysisArgs& args, const TracedRunResult& run, const RunFacts& facts);

}  // namespace qlx::cli
