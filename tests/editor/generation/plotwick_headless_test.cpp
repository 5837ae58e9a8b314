// plotwick run as a program with the trajectory options, as scripts run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using qlx::test::FileText;

// Gives each test a fresh directory from mkdtemp and deletes it with everything in it afterwards.
// Run starts the program with that directory as its working directory, so relative names such as
// f.txt land inside it.
class PlotwickHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X characters in place, so tmpl holds the created directory's name
    // once the call returns non-null.
    char tmpl[] = "/tmp/qlx-plotwick-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs plotwick in dir; returns the exit status and leaves stderr in `err`.
  int Run(std::vector<std::string> args) {
    // Stderr goes to a file instead of a pipe, so the parent can simply wait for the child and
    // read it afterwards. The file is removed again before Run returns, so it never counts among a
    // test's directory entries.
    const fs::path errFile = dir_ / "stderr";
    const pid_t pid = ::fork();
    // In the child every failure, a failed execv included, ends in _exit(127), which skips the
    // destructors and exit handlers the fork copied from the test process.
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
      std::vector<char*> argv;
      // args is taken by value, so putting the program path in front as argv[0] leaves the
      // caller's vector as it was.
      args.insert(args.begin(), PLOTWICK_PATH);
      // Non-const data() gives the char* that execv takes. The strings are not changed afterwards,
      // so these pointers stay valid through execv.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(PLOTWICK_PATH, argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    err_ = FileText(errFile);
    fs::remove(errFile);
    // A child ended by a signal yields -1, which no test expects, so a crash fails the status
    // checks instead of passing as an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  // Stderr of the last Run, compared whole, so any unexpected extra line fails a test.
  std::string err_;
};

// 10*x sampled every 100 ms gives positions 0, 1000, 2000 and velocity 10. Relative mode writes
// each change from the sample before (0, 1000, 1000) and absolute mode the positions themselves,
// under a "count;period" header with CRLF line ends.
TEST_F(PlotwickHeadless, TenTimesXFile) {
  ASSERT_EQ(Run({"--formula", "10*x", "--period", "100", "--count", "3", "--mode", "relative",
                 "--output", "f.txt"}),
            0)
      << err_;
  EXPECT_EQ(err_, "");
  EXPECT_EQ(FileText(dir_ / "f.txt"), "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n");
  // The same job in the --name=value spelling, overwriting f.txt: both spellings must parse alike.
  ASSERT_EQ(
      Run({"--formula=10*x", "--period=100", "--count=3", "--mode=absolute", "--output=f.txt"}), 0)
      << err_;
  EXPECT_EQ(FileText(dir_ / "f.txt"), "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n");
}

// The missing operand counts as 0, as stored formulas may rely on; the file is written, with a
// warning as the window gives one.
TEST_F(PlotwickHeadless, AFormulaEndingInAnOperatorIsWrittenWithAWarning) {
  // Counting from 1, the '+' of "10*x+ " is character 5. The file must equal the one for plain
  // 10*x, and the status is 0 despite the warning.
  ASSERT_EQ(Run({"--formula", "10*x+ ", "--period", "100", "--count", "3", "--output", "f.txt"}), 0)
      << err_;
  EXPECT_EQ(err_,
            "plotwick: warning: the formula ends in the operator \"+\" (character 5): its missing "
            "operand counts as 0\n");
  EXPECT_EQ(FileText(dir_ / "f.txt"), "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n");
}

// Written as before, with a word on stderr: an empty formula draws zeros, a period of 0 stands
// still, a negative one runs backwards and writes its first position as -0.
TEST_F(PlotwickHeadless, InputsThatDrawAsWrittenAreNamed) {
  // Each case pairs extra arguments with the exact stderr and file. Where no period is given, the
  // header shows the default 100. In the negative case, 10*x at t = -0 gives -0, and at t = -100
  // it gives -1000.
  const struct {
    std::vector<std::string> args;
    std::string warning;
    std::string file;
  } cases[] = {
      {{"--formula", "", "--count", "2"},
       "plotwick: warning: the formula is empty: every position is 0\n",
       "2;100\r\n0;0\r\n0;0\r\n"},
      {{"--formula", "10*x", "--count", "2", "--period", "0"},
       "plotwick: warning: the period is 0: every sample falls at t = 0 ms, so the trajectory "
       "stands still\n",
       "2;0\r\n0;10\r\n0;10\r\n"},
      {{"--formula", "10*x", "--count", "2", "--period", "-100"},
       "plotwick: warning: the period is negative (-100 ms): the samples run backwards in time "
       "from 0, and a position of 0 at the first sample (t = -0) is written -0\n",
       "2;-100\r\n-0;10\r\n-1000;10\r\n"},
  };
  for (const auto& c : cases) {
    // A copy, so --output is appended without touching the case table.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--output", "f.txt"});
    EXPECT_EQ(Run(args), 0) << c.warning;
    EXPECT_EQ(err_, c.warning);
    EXPECT_EQ(FileText(dir_ / "f.txt"), c.file);
  }
}

// 2000 key points of a sine spread as Chebyshev points over 10 s: the polynomial through them
// is drawn (it used to run for many seconds and then fail "not a finite number").
TEST_F(PlotwickHeadless, LagrangeThroughThousandsOfKeyPoints) {
  // x = 5000 - 5000·cos(πk/1999) runs from 0 at k = 0 to 10000 at k = 1999, packed densest near
  // both ends. Each y is one sine period of amplitude 10000 over those 10 s.
  std::string points;
  const int n = 2000;
  for (int k = 0; k < n; ++k) {
    const double x = 5000 - 5000 * std::cos(M_PI * k / (n - 1));
    char item[64];
    // %.9g keeps the nine significant digits that carry a float exactly through text. Each item
    // ends in ';', and the list ends with a single trailing ';'.
    std::snprintf(item, sizeof item, "%.9g,%.9g;", x, 10000 * std::sin(2 * M_PI * x / 10000));
    points += item;
  }
  ASSERT_EQ(
      Run({"--keypoints", points, "--method", "lagrange", "--count", "100", "--csv", "l.csv"}), 0)
      << err_;
  std::ifstream csv(dir_ / "l.csv");
  std::string line;
  // Skips the table's header row.
  std::getline(csv, line);
  int lines = 0;
  for (double t, p; std::getline(csv, line); ++lines) {
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &t, &p), 2) << line;
    // Within 0.1 of the sine itself at each sample, on an amplitude of 10000.
    EXPECT_NEAR(p, 10000 * std::sin(2 * M_PI * t / 10000), 0.1) << line;
  }
  EXPECT_EQ(lines, 100);
}

TEST_F(PlotwickHeadless, KeyPointsToFileAndTable) {
  ASSERT_EQ(Run({"--keypoints", "0,0;1000,10000;3000,10000;5000,-10000;7000,-10000;10000,0",
                 "--method", "spline", "--output", "s.txt", "--csv", "s.csv"}),
            0)
      << err_;
  const std::string file = FileText(dir_ / "s.txt");
  const std::string head = "100;100\r\n0;9\r\n";  // the window's defaults: 100 samples at 100 ms
  EXPECT_EQ(file.substr(0, head.size()), head);
  // The header plus 100 sample lines gives 101 line ends, in the file and in the table alike.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 101);
  const std::string csv = FileText(dir_ / "s.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "t,position,velocity,acceleration");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 101);
}

// keep.txt holds "old" before every case and must still hold it after. Errors in the arguments end
// with status 2 and the "see plotwick --help" hint. Failures while drawing or writing end with
// status 1 and no hint.
TEST_F(PlotwickHeadless, FailuresAreOneLineAndWriteNothing) {
  std::ofstream(dir_ / "keep.txt") << "old";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {{"--formula", "sqrt(x)", "--output", "keep.txt"},
       1,
       "plotwick: Invalid argument at t = 0 ms: sqrt at character 1 is undefined for 0 (position: "
       "sqrt(x))"},
      {{"--keypoints", "0,0;0,5", "--output", "keep.txt"},
       1,
       "plotwick: linear interpolation needs two key points with different x"},
      {{"--keypoints", "0,0;10,5", "--method", "cubic", "--output", "keep.txt"},
       2,
       "plotwick: unknown method \"cubic\" (use linear, spline or lagrange) (see plotwick --help)"},
      {{"--keypoints", "0,0;10", "--output", "keep.txt"},
       2,
       "plotwick: key point 2 (\"10\") is not of the form x,y (see plotwick --help)"},
      {{"--formula", "x", "--keypoints", "0,0;10,5", "--output", "keep.txt"},
       2,
       "plotwick: give either --formula or --keypoints, not both (see plotwick --help)"},
      {{"--formula", "x", "--method", "spline", "--output", "keep.txt"},
       2,
       "plotwick: --method applies to --keypoints only (see plotwick --help)"},
      {{"--formula", "x"},
       2,
       "plotwick: give --output FILE, --csv FILE or --png FILE (see plotwick --help)"},
      {{"--formula", "x", "--count", "3\n1;1", "--output", "keep.txt"},
       2,
       "plotwick: --count: the value contains a control character (see plotwick --help)"},
      {{"--formula", "x", "--output", "keep.txt", "--output", "b.txt"},
       2,
       "plotwick: --output is given twice (see plotwick --help)"},
      {{"--formula", "x", "--eval", "1"},
       2,
       "plotwick: --eval cannot be combined with trajectory options (see plotwick --help)"},
      {{"--formula", "x", "--mode", "abs", "--output", "keep.txt"},
       2,
       "plotwick: unknown mode \"abs\" (use relative or absolute) (see plotwick --help)"},
      {{"--formula", "x", "--output", "missing/f.txt"},
       1,
       "plotwick: cannot write missing/f.txt: No such file or directory"},
      {{"--formula"}, 2, "plotwick: --formula needs a value (see plotwick --help)"},
      // Limits a user never meets, checked before anything is drawn.
      {{"--formula", "x", "--count", "100000000", "--output", "keep.txt"},
       2,
       "plotwick: the point count 100000000 is more than 10000000, the most a draw makes (see "
       "plotwick --help)"},
      {{"--keypoints", "0,0;10,5", "--period", "2e6", "--output", "keep.txt"},
       2,
       "plotwick: the period 2000000 ms is beyond 1000000 ms, the longest a draw takes (see "
       "plotwick --help)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.line;
    // The message must be the whole of stderr, exactly one line.
    EXPECT_EQ(err_, c.line + "\n");
    EXPECT_EQ(FileText(dir_ / "keep.txt"), "old");
  }
  // Only keep.txt remains: no refused case wrote its output, and no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
