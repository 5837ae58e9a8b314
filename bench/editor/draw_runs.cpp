// Whole draws as a user runs them: `plotwick --formula "30000*sin(2*pi*x/10000)" --count N
// --csv FILE` against muparser_draw, a lean muParser program that writes each line of the same
// table as it computes it from the same three texts, alternately in the same run. Wall time
// and peak resident memory per process, each as min/median/max over the repetitions, with the
// load average beside them.
//
// bench_draw_runs [--json FILE]: the figures also go to FILE. Exit status 1 when muParser is not
// installed or a run fails: a reference that cannot be measured is never reported as 0.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/generation/formula_sampling.h"

namespace {

struct Run {
  double seconds = 0.0;
  double peakMb = 0.0;
  bool ok = false;
};

// The peak resident memory of the program itself. wait4's ru_maxrss would not do: it also
// counts what the forked child held before its exec, i.e. this process. The child stops just
// before it exits (traced), while its own VmHWM can still be read.
double PeakMbBeforeExit(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1.0;
}

Run RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Run run;
  int status = 0;
  waitpid(pid, &status, 0);  // stopped before the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    int signal = 0;
    if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      run.peakMb = PeakMbBeforeExit(pid);
    } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
      signal = WSTOPSIG(status);  // the program's own signals go on to it
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.peakMb > 0;
  return run;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1.0;
  in >> load;
  return load;
}

struct Spread {
  double min = 0.0, median = 0.0, max = 0.0;
};

template <typename Get>
Spread SpreadOf(const std::vector<Run>& runs, Get get) {
  std::vector<double> v;
  for (const Run& r : runs) v.push_back(get(r));
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

struct Series {
  std::vector<Run> runs;
  double load = 0.0;  // at the end of the series
  bool Ok() const {
    return !runs.empty() &&
           std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
  }
  Spread Seconds() const {
    return SpreadOf(runs, [](const Run& r) { return r.seconds; });
  }
  Spread Memory() const {
    return SpreadOf(runs, [](const Run& r) { return r.peakMb; });
  }
};

// How the tables compare: muParser reorders constant factors, which moves the last bits of
// values next to a zero of the sine.
// Line by line, so this process stays small.
std::string CompareTables(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  std::size_t lines = 0;
  std::size_t differing = 0;
  for (std::string p, q;;) {
    const bool more = static_cast<bool>(std::getline(x, p));
    if (more != static_cast<bool>(std::getline(y, q))) return "of different lengths";
    if (!more) break;
    ++lines;
    differing += p != q;
  }
  if (differing == 0) return "identical";
  return std::to_string(differing) + " of " + std::to_string(lines) + " lines differ in a value";
}

void Report(const char* name, int count, const Series& s) {
  const Spread t = s.Seconds();
  const Spread m = s.Memory();
  std::printf("%-9s %9d  %s  %7.3f %7.3f %7.3f s   %6.1f %6.1f %6.1f MB   load %5.2f\n", name,
              count, s.Ok() ? "ok    " : "FAILED", t.min, t.median, t.max, m.min, m.median, m.max,
              s.load);
}

std::string Json(const char* name, int count, const Series& s) {
  const Spread t = s.Seconds();
  const Spread m = s.Memory();
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "{\"program\": \"%s\", \"samples\": %d, \"ok\": %s, \"seconds\": [%.4f, %.4f, "
                "%.4f], \"peak_mb\": [%.2f, %.2f, %.2f], \"load\": %.2f}",
                name, count, s.Ok() ? "true" : "false", t.min, t.median, t.max, m.min, m.median,
                m.max, s.load);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  std::string jsonPath;
  if (argc == 3 && std::strcmp(argv[1], "--json") == 0) jsonPath = argv[2];
  const std::string position = "30000*sin(2*pi*x/10000)";
  const std::string velocity = qlx::VelocityFormula(position);
  const std::string acceleration = qlx::AccelerationFormula(velocity);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qlx_draw_runs_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string muparser = MUPARSER_DRAW_PATH;
  bool failed = false;
  if (muparser.empty()) {
    std::fprintf(stderr,
                 "bench_draw_runs: muParser is not installed (Debian libmuparser-dev, which "
                 "scripts/setup --bench installs): the reference cannot be measured\n");
    failed = true;
  }
  std::printf("plotwick --formula \"%s\" --count N --period 100 --csv FILE\n", position.c_str());
  std::printf("%-9s %9s  %-6s  %-25s   %-24s\n", "program", "samples", "", "wall time min/med/max",
              "peak memory min/med/max");
  std::vector<std::string> json;
  for (const int count : {10'000, 100'000, 1'000'000}) {
    const int repeats = count <= 100'000 ? 7 : 5;
    const std::string ours = (dir / "plotwick.csv").string();
    const std::string theirs = (dir / "muparser.csv").string();
    Series plotwick;
    Series reference;
    for (int r = 0; r < repeats; ++r) {
      plotwick.runs.push_back(
          RunProgram({PLOTWICK_PATH, "--formula", position, "--count", std::to_string(count),
                      "--period", "100", "--csv", ours}));
      if (!muparser.empty())
        reference.runs.push_back(RunProgram(
            {muparser, position, velocity, acceleration, std::to_string(count), "100", theirs}));
    }
    plotwick.load = reference.load = LoadAverage();
    Report("plotwick", count, plotwick);
    json.push_back(Json("plotwick", count, plotwick));
    failed = failed || !plotwick.Ok();
    if (muparser.empty()) continue;
    Report("muParser", count, reference);
    json.push_back(Json("muParser", count, reference));
    if (!reference.Ok()) {
      std::fprintf(stderr, "bench_draw_runs: the muParser reference failed at %d samples\n", count);
      failed = true;
      continue;
    }
    std::printf("%-9s %9d  plotwick / muParser (medians): time %.2f, memory %.2f; tables %s\n", "",
                count, plotwick.Seconds().median / reference.Seconds().median,
                plotwick.Memory().median / reference.Memory().median,
                CompareTables(ours, theirs).c_str());
  }
  std::filesystem::remove_all(dir);
  if (!jsonPath.empty()) {
    std::ofstream out(jsonPath);
    out << "{\"runs\": [\n";
    for (std::size_t i = 0; i < json.size(); ++i)
      out << "  " << json[i] << (i + 1 < json.size() ? ",\n" : "\n");
    out << "]}\n";
  }
  return failed ? 1 : 0;
}
