// Whole draws as a user runs them: `plotwick --formula "30000*sin(2*pi*x/10000)" --count N
// --csv FILE` against muparser_draw doing the same work, alternately in the same run.
// Wall time per process (minimum and median of several runs) and its peak resident memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds = 0.0;
  long peakKb = 0;
  bool ok = false;
};

Run RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

struct Series {
  std::vector<Run> runs;
  double Min() const {
    double m = runs.front().seconds;
    for (const Run& r : runs) m = std::min(m, r.seconds);
    return m;
  }
  double Median() const {
    std::vector<double> s;
    for (const Run& r : runs) s.push_back(r.seconds);
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
  long Peak() const {
    long p = 0;
    for (const Run& r : runs) p = std::max(p, r.peakKb);
    return p;
  }
  bool Ok() const {
    return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
  }
};

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How the tables compare: muParser reorders constant factors, which moves the last bits of
// values next to a zero of the sine.
std::string CompareTables(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::vector<std::string> x = Lines(a);
  const std::vector<std::string> y = Lines(b);
  if (x.size() != y.size()) return "of different lengths";
  std::size_t differing = 0;
  for (std::size_t i = 0; i < x.size(); ++i) differing += x[i] != y[i];
  if (differing == 0) return "identical";
  return std::to_string(differing) + " of " + std::to_string(x.size()) + " lines differ in a value";
}

void Report(const char* name, int count, const Series& s) {
  std::printf("%-14s %9d  %s  min %7.3f s  median %7.3f s  peak %7.1f MB\n", name, count,
              s.Ok() ? "ok    " : "FAILED", s.Min(), s.Median(),
              static_cast<double>(s.Peak()) / 1024.0);
}

}  // namespace

int main() {
  const std::string formula = "30000*sin(2*pi*x/10000)";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qlx_draw_runs_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string muparser = MUPARSER_DRAW_PATH;
  if (muparser.empty())
    std::printf("muParser not installed (Debian libmuparser-dev): no comparison\n");
  std::printf("%-14s %9s  %-6s  %s\n", "program", "samples", "",
              "wall time per process, peak resident memory");
  for (const int count : {100000, 1000000}) {
    const int repeats = count <= 100000 ? 7 : 3;
    const std::string ours = (dir / "plotwick.csv").string();
    const std::string theirs = (dir / "muparser.csv").string();
    Series plotwick;
    Series reference;
    for (int r = 0; r < repeats; ++r) {
      plotwick.runs.push_back(
          RunProgram({PLOTWICK_PATH, "--formula", formula, "--count", std::to_string(count),
                      "--period", "100", "--csv", ours}));
      if (!muparser.empty())
        reference.runs.push_back(
            RunProgram({muparser, formula, std::to_string(count), "100", theirs}));
    }
    Report("plotwick", count, plotwick);
    if (!muparser.empty()) {
      Report("muParser", count, reference);
      std::printf("%-14s %9d  plotwick / muParser (medians) %.2f; tables %s\n", "", count,
                  plotwick.Median() / reference.Median(), CompareTables(ours, theirs).c_str());
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
