// A traced stream (qlxctl stream --run --analyse) against the virtual drive on a realistic line:
// 115200 baud and a 300 us turnaround, a drive at a 5 ms QLX period following with a 20 ms lag.
// Each run is measured with and without the trace, in both queue write modes: the feed's
// figures (points a second, the drive's under-runs while it was fed), the trace readings a
// second the line left over (the console's monitor takes 10 a second), and how the run analysis
// of the trace compares with the drive's own truth. The load average of the machine stands
// beside every figure; three repetitions give min, median and max.
#include <benchmark/benchmark.h>
#include <kolvane.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>

#include "common/protocol/drive_protocol.h"
#include "console/analysis/following_analysis.h"
#include "console/analysis/trace_collector.h"
#include "console/comm/drive_link.h"
#include "console/run/stream_run.h"
#include "sim/drivesim.h"

namespace qlx {
namespace {

constexpr std::uint16_t kPeriodMs = 5;

double LoadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// A sine of 3000 pulses, one cycle a second, as relative increments of whole pulses.
SpeedPositionData Sine() {
  SpeedPositionData data;
  constexpr int kPoints = 1000 / kPeriodMs;
  data.headerCount = kPoints;
  data.headerPeriod = kPeriodMs;
  std::int32_t before = 0;
  for (int k = 0; k < kPoints; ++k) {
    const auto at =
        static_cast<std::int32_t>(std::lround(3000 * std::sin(2 * std::numbers::pi * k / kPoints)));
    data.positions.push_back(at - before);
    data.speeds.push_back(0);
    data.lines.push_back(static_cast<std::size_t>(k) + 2);
    before = at;
  }
  return data;
}

void TracedStream(benchmark::State& state) {
  const int writeMode = static_cast<int>(state.range(0));
  const bool traced = state.range(1) != 0;
  const auto seconds = std::chrono::seconds(state.range(2));
  state.SetLabel(std::string(writeMode == 2 ? "7c7d" : "7a") + (traced ? ", traced" : ""));
  for (auto _ : state) {
    const double loadBefore = LoadAverage();
    sim::BusOptions options;
    options.timing.baud = 115200;
    options.timing.turnaround = sim::Micros(300);
    options.follow.lagMs = 20;
    sim::DriveSim bus(options);
    bus.Start();
    bus.WriteRegister(1, reg::kQlxPeriod, kPeriodMs);
    bus.WriteRegister(1, reg::kEnableState, 1);
    InitLib();
    if (OpenComPath(bus.SlavePath().c_str(), 115200, 8, 0, 0) != 1) {
      state.SkipWithError("cannot open the simulated drive");
      return;
    }
    DriveLink link;
    link.LineOpened();
    const SpeedPositionData data = Sine();
    analysis::StreamSetup setup;
    setup.write = writeMode == 2 ? analysis::QueueWrite::Long7C7D : analysis::QueueWrite::Short7A;
    setup.periodMs = kPeriodMs;
    analysis::TraceCollector collector(data, setup);
    StreamOptions stream;
    stream.duration = seconds;
    stream.startMotion = true;
    stream.queueWriteMode = writeMode;
    if (traced) stream.trace = &collector;
    std::optional<std::uint64_t> atStart, atEnd;
    const std::atomic<bool> stop{false};
    const StreamReport report = RunStream(link, data, stream, stop, [&](const StreamProgress& p) {
      if (!atStart && bus.ReadRegister(1, reg::kStartStop) == 1) {
        atStart = bus.Counters(1).underruns;
      }
      if (p.draining && !atEnd) atEnd = bus.Counters(1).underruns;
    });
    const sim::FollowingSummary truth = bus.FollowingError(1).summary;
    const std::uint64_t underruns = atEnd.value_or(bus.Counters(1).underruns) - atStart.value_or(0);
    CloseCom();
    bus.Stop();
    if (!report.Succeeded()) {
      state.SkipWithError(report.reason.c_str());
      return;
    }
    state.counters["points_per_s"] = static_cast<double>(report.sent) / report.seconds;
    state.counters["underruns"] = static_cast<double>(underruns);
    if (traced) {
      analysis::CollectedTrace trace = collector.Result(report.sent);
      const auto samples = analysis::FollowingErrors(trace.trajectory, trace.samples);
      const analysis::FollowingReport ours =
          analysis::AnalyseFollowing(trace.trajectory, samples, std::nullopt, trace.span);
      state.counters["readings_per_s"] =
          ours.spanS > 0 ? static_cast<double>(ours.readings - 1) / ours.spanS : 0;
      state.counters["rms_vs_truth"] = truth.rms > 0 ? ours.rms / truth.rms : 0;
      state.counters["max_vs_truth"] = truth.maxAbs > 0 ? ours.maxAbs / truth.maxAbs : 0;
    }
    state.counters["load1"] = (loadBefore + LoadAverage()) / 2;
  }
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(TracedStream)
    ->ArgNames({"write", "traced", "s"})
    ->Args({1, 0, 20})
    ->Args({1, 1, 20})
    ->Args({2, 0, 20})
    ->Args({2, 1, 20})
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace qlx
