// qlxctl's run analysis as a script sees it: stream and flash --run with --analyse print the
// figures (plain lines or one JSON object), write the readings as CSV and the plot as PNG, and
// refuse analysis options that have nothing to analyse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "sim/drivesim.h"
#include "tests/console/cli/qlxctl_process.h"

namespace qlx {
namespace {

using test::Outcome;
using test::RunQlxctl;
using test::Slurp;
using test::TempDir;

// A sine of 1000 pulses over 100 points, as relative increments, a point every 10 ms: a second
// of motion, long enough for readings however slowly this machine runs the programs.
std::string SineFile(const TempDir& dir) {
  std::string content = "100;10\r\n";
  int before = 0;
  for (int k = 0; k < 100; ++k) {
    const int at = static_cast<int>(std::lround(1000 * std::sin(2 * std::numbers::pi * k / 100)));
    content += std::to_string(at - before) + ";0\r\n";
    before = at;
  }
  return dir.File("sine.txt", content).string();
}

// A drive at a 10 ms period, enabled, on a line without wire time.
struct Drive {
  Drive() : bus(Options()) {
    bus.Start();
    bus.WriteRegister(1, 313, 10);
    bus.WriteRegister(1, 40, 1);
    bus.WriteRegister(1, 320, 1);
  }
  static sim::BusOptions Options() {
    sim::BusOptions options;
    options.timing.baud = 0;
    options.timing.turnaround = sim::Micros(0);
    options.eraseDelay = sim::Millis(10);
    return options;
  }
  sim::DriveSim bus;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(QlxctlAnalyse, StreamPrintsTheFiguresAndWritesTheReadingsAndThePlot) {
  Drive drive;
  TempDir dir;
  const std::string file = SineFile(dir);
  const std::string csv = (dir.Path() / "run.csv").string();
  const std::string png = (dir.Path() / "run.png").string();
  Outcome o = RunQlxctl({"--port", drive.bus.SlavePath(), "stream", file, "--run", "--analyse",
                         "--threshold", "50", "--trace", csv, "--plot", png});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  for (const char* line :
       {"sent 100 points", "\ntrace: ", " a second while its points ran\n", "\nreadings: ",
        "\nmax |following error|: ", "\nrms following error: ", "\nmean following error: ",
        "\nabove 50 pulses: ", "\nsettling after the last point: ", "\nwrote the plot to "}) {
    EXPECT_TRUE(Has(o.out, line)) << line << " in\n" << o.out;
  }
  std::istringstream rows(Slurp(csv));
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "time_s,point,file_line,commanded,actual,error");
  int count = 0;
  while (std::getline(rows, row)) ++count;
  EXPECT_TRUE(Has(o.out, "wrote " + std::to_string(count) + " readings to ")) << o.out;
  EXPECT_GT(count, 20);
  EXPECT_EQ(Slurp(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  // JSON stands alone on stdout.
  o = RunQlxctl({"--port", drive.bus.SlavePath(), "stream", file, "--run", "--analyse", "--json"});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.out.front(), '{') << o.out;
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
  EXPECT_TRUE(Has(o.out, "\"sent\": 100, ")) << o.out;
  EXPECT_TRUE(Has(o.out, "\"trace\": {\"readings\": ")) << o.out;
  EXPECT_TRUE(Has(o.out, "\"following_error\": {\"readings\": ")) << o.out;
  EXPECT_TRUE(Has(o.out, "\"last_point_reached\": true")) << o.out;
}

TEST(QlxctlAnalyse, FlashRunIsPlayedTracedAndAnalysed) {
  Drive drive;
  TempDir dir;
  const Outcome o = RunQlxctl(
      {"--port", drive.bus.SlavePath(), "flash", SineFile(dir), "--run", "--analyse", "--json"});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
  EXPECT_TRUE(Has(o.out, "\"played\": 100, \"passes\": 1")) << o.out;
  EXPECT_TRUE(Has(o.out, "\"following_error\": {\"readings\": ")) << o.out;
  EXPECT_EQ(drive.bus.ReadRegister(1, 316), 0) << "the run ended";
  EXPECT_EQ(drive.bus.ReadRegister(1, 315), 0) << "the run mode is given back";
}

TEST(QlxctlAnalyse, AnalysisOptionsWithoutARunToAnalyseExitTwo) {
  TempDir dir;
  const std::string file = SineFile(dir);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"stream", file, "--plot", "p.png"}, "--plot needs --analyse"},
      {{"stream", file, "--trace", "t.csv"}, "--trace needs --analyse"},
      {{"stream", file, "--threshold", "5"}, "--threshold needs --analyse"},
      {{"stream", file, "--json"}, "--json needs --analyse"},
      {{"stream", file, "--analyse", "--threshold", "0"}, "--threshold"},
      {{"flash", file, "--analyse"}, "--analyse needs --run"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--port", "/nonexistent/port"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunQlxctl(args);
    EXPECT_EQ(o.code, 2) << c.says << ": " << o.err;
    EXPECT_TRUE(Has(o.err, c.says)) << o.err;
  }
}

}  // namespace
}  // namespace qlx
