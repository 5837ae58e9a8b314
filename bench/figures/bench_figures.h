// Figures that cannot mislead: each benchmark runs several times and reports its minimum, median
// and maximum, with the machine's load average beside it (the counter "load"); a reference that
// cannot be measured is reported as an error and fails the program, never shown as 0.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench_figures {

inline constexpr int kRepetitions = 5;

// The one-minute load average of /proc/loadavg, or -1 when it cannot be read.
inline double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1.0;
  if (!(in >> load)) return -1.0;
  return load;
}

inline bool& ReferenceFailed() {
  static bool failed = false;
  return failed;
}

// Marks the figure as failed (no time is reported for it) and makes the program exit 1.
inline void FailReference(benchmark::State& state, const std::string& why) {
  ReferenceFailed() = true;
  std::fprintf(stderr, "reference cannot be measured: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

// The load at the end of a repetition, shown beside its time.
inline void RecordLoad(benchmark::State& state) { state.counters["load"] = LoadAverage(); }

inline double Smallest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
inline double Largest(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

// Repetitions, reported as min, median and max (and Google Benchmark's mean and spread):
// BENCHMARK(BM_Name)->Apply(bench_figures::WithSpread).
inline void WithSpread(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", Smallest)
      ->ComputeStatistics("max", Largest);
}

// Runs the benchmarks named on the command line; exit status 1 when a reference failed.
inline int RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  std::printf("load average at the start: %.2f\n", LoadAverage());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (ReferenceFailed()) {
    std::fprintf(stderr, "a reference could not be measured: see the errors above\n");
    return 1;
  }
  return 0;
}

}  // namespace bench_figures
