/*
 * Checks the job layer that turns user inputs into drawn trajectories and files. It parses key
 * point lists and method and mode names, runs a job that draws and writes the speed-position file
 * and CSV table, and checks that WriteTrajectoryJob gives the same bytes and failures as
 * RunTrajectoryJob. Limits and warnings are looked at on their own, and refused jobs must leave
 * the directory empty. File tests use a fresh directory per test.
 */
#include "editor/generation/trajectory_job.h"
#include "editor/generation/trajectory_generation.h"

#include "platform/atomic_file.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

namespace qlx {
namespace {

namespace fs = std::filesystem;
using qlx::test::FileText;

TEST(TrajectoryJob, KeyPointLists) {
  // Spaces around numbers, exponents, a '+' sign and one trailing ';' are accepted, so four points
  // result.
  const std::vector<KeyPoint> p = ParseKeyPointList(" 0,0; 1000 , 1e4;3000,10000.5;-5,+2;");
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[1].x, 1000);
  EXPECT_EQ(p[1].y, 10000);
  EXPECT_EQ(p[2].y, 10000.5f);
  EXPECT_EQ(p[3].x, -5);
  EXPECT_EQ(p[3].y, 2);
  EXPECT_TRUE(ParseKeyPointList("  ").empty());
  // The largest single-precision number is a key point; a number too small for a double is 0.
  const std::vector<KeyPoint> edges = ParseKeyPointList("3.4028234e38,-1e-400");
  EXPECT_EQ(edges[0].x, 3.4028234e38f);
  EXPECT_EQ(edges[0].y, 0.0f);

  // Points are numbered from 1 in the messages. A second trailing ';', as in "0,1;;", makes an
  // empty point 2. "inf" is refused as text. Numbers beyond the float maximum are refused with
  // their own message, even 1e400, which is beyond double too.
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"0,0;1000", "key point 2 (\"1000\") is not of the form x,y"},
      {"0,0;;1,1", "key point 2 (\"\") is not of the form x,y"},
      {"0,abc", "key point 1 (\"0,abc\") is not of the form x,y"},
      {"0,inf", "key point 1 (\"0,inf\") is not of the form x,y"},
      {"0,1,2", "key point 1 (\"0,1,2\") is not of the form x,y"},
      {"0,1;;", "key point 2 (\"\") is not of the form x,y"},
      // Single precision ends at 3.4e38; beyond it a point would turn into infinity.
      {"0,0;1e39,1",
       "key point 2 (\"1e39,1\") holds a number beyond 3.4e38, the largest a key point can be"},
      {"0,-1e300",
       "key point 1 (\"0,-1e300\") holds a number beyond 3.4e38, the largest a key point can be"},
      {"1e400,0",
       "key point 1 (\"1e400,0\") holds a number beyond 3.4e38, the largest a key point can be"},
  };
  for (const auto& b : bad) {
    try {
      ParseKeyPointList(b.text);
      ADD_FAILURE() << b.text;
    } catch (const TrajectoryError& e) {
      EXPECT_STREQ(e.what(), b.error);
    }
  }
}

// Names must match in lower case exactly: "Linear" and "abs" are refused.
TEST(TrajectoryJob, MethodAndModeNames) {
  EXPECT_EQ(ParseMethodName("linear"), InterpolationKind::Linear);
  EXPECT_EQ(ParseMethodName("spline"), InterpolationKind::CubicSpline);
  EXPECT_EQ(ParseMethodName("lagrange"), InterpolationKind::Lagrange);
  EXPECT_THROW(ParseMethodName("Linear"), TrajectoryError);
  EXPECT_EQ(ParseMotionModeName("relative"), MotionMode::Relative);
  EXPECT_EQ(ParseMotionModeName("absolute"), MotionMode::Absolute);
  EXPECT_THROW(ParseMotionModeName("abs"), TrajectoryError);
}

class TrajectoryJobFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qlx-job-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The method is left as constructed, and the samples follow straight segments. Samples fall at t =
// 0, 500, 1000 and 1500 and give positions 0, 5000, 10000 and 10000. The velocity is 10000/1000 =
// 10 on the first segment and 0 from t = 1000 on, where the flat segment begins.
TEST_F(TrajectoryJobFiles, WritesTheFileAndTheTable) {
  TrajectoryJob job;
  job.keyPoints = ParseKeyPointList("0,0;1000,10000;3000,10000");
  job.periodText = "500";
  job.countText = "4";
  job.mode = MotionMode::Absolute;
  job.outputPath = dir_ / "f.txt";
  job.csvPath = dir_ / "f.csv";
  const GeneratedTrajectory g = RunTrajectoryJob(job);
  EXPECT_EQ(g.samples.positions.size(), 4u);
  EXPECT_EQ(FileText(dir_ / "f.txt"), "4;500\r\n0;10\r\n5000;10\r\n10000;0\r\n10000;0\r\n");
  EXPECT_EQ(FileText(dir_ / "f.csv"),
            "t,position,velocity,acceleration\n0,0,10,0\n500,5000,10,0\n1000,10000,0,0\n1500,10000,"
            "0,0\n");
}

// Each file goes to a temporary file beside it first; a link planted at that name is neither
// opened nor followed.
TEST_F(TrajectoryJobFiles, LinksPlantedAtTheTemporaryNamesAreNotFollowed) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "precious";
  // The temporary name from NextTemporaryPath gets a symbolic link to victim, for both the output
  // file and the table. The run must still replace the target, starting with "3;100" (100 ms being
  // the period when none is given) or "t,". The link must stay, and victim must keep its content.
  for (const bool table : {false, true}) {
    TrajectoryJob job;
    job.formula = "10*x";
    job.countText = "3";
    const fs::path target = dir_ / (table ? "f.csv" : "f.txt");
    (table ? job.csvPath : job.outputPath) = target;
    std::ofstream(target) << "old";
    const fs::path planted = platform::NextTemporaryPath(target);
    fs::create_symlink(victim, planted);
    RunTrajectoryJob(job);
    EXPECT_EQ(FileText(target).substr(0, table ? 2 : 5), table ? "t," : "3;100");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(FileText(victim), "precious");
  }
}

TEST_F(TrajectoryJobFiles, CountAndPeriodTextsThatDoNotConvert) {
  // The draw falls back to 1000 samples (and T = 0 for a period without a number); the header
  // counts the 1000 points written and keeps the period text as typed.
  for (const char* count : {"0", "-5", "abc", "2.5", ""}) {
    TrajectoryJob job;
    job.keyPoints = ParseKeyPointList("0,0;1000,1000");
    job.countText = count;
    job.periodText = "abc";
    job.mode = MotionMode::Absolute;
    job.outputPath = dir_ / "f.txt";
    const GeneratedTrajectory g = RunTrajectoryJob(job);
    ASSERT_EQ(g.samples.positions.size(), 1000u);
    // With T = 0 every sample falls at t = 0, where the line through (0,0) gives 0.
    EXPECT_EQ(g.samples.positions, std::vector<float>(1000, 0.0f));
    const std::string text = FileText(dir_ / "f.txt");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "1000;abc\r\n") << count;
    // 1001 line ends: the header plus 1000 points.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
  }
}

// What a job writes, or the message it fails with.
std::string Outcome(const std::function<void()>& run, const fs::path& output, const fs::path& csv) {
  try {
    run();
  } catch (const std::exception& e) {
    return std::string("failed: ") + e.what() + (fs::exists(output) || fs::exists(csv) ? " +" : "");
  }
  return FileText(output) + "|" + FileText(csv);
}

// Writing each sample as it is made gives the files of the whole draw, byte for byte, and fails
// with the whole draw's message, also where a later pass or a later sample fails first in time.
TEST_F(TrajectoryJobFiles, WritingAsItSamplesGivesTheWholeDrawsFilesAndFailures) {
  const struct {
    const char* formula;  // or key points with the method
    const char* keyPoints;
    InterpolationKind method;
    const char* period;
    const char* count;
    MotionMode mode;
  } jobs[] = {
      {"30000*sin(2*pi*x/10000)", nullptr, {}, "100", "300", MotionMode::Relative},
      {"30000*sin(2*pi*x/10000)", nullptr, {}, "0.5", "70000", MotionMode::Absolute},
      {"10*x^3+8*x^2+5*x+11", nullptr, {}, "-3", "50", MotionMode::Relative},
      {"x^0.5+1/(x-1000)", nullptr, {}, "100", "60", MotionMode::Relative},  // velocity fails at 0
      {"1/(x-700)+x^0.5", nullptr, {}, "100", "60", MotionMode::Absolute},
      {"10^(x/10)", nullptr, {}, "100", "60", MotionMode::Absolute},
      {"x/(x-x)", nullptr, {}, "100", "60", MotionMode::Absolute},
      {"abs(x-500)^1.5", nullptr, {}, "100", "60", MotionMode::Absolute},
      // Positions of -3e38 and then 3e38: the change between them is no float.
      {"300000000000000000000000000000000000000*sign(x-150)",
       nullptr,
       {},
       "100",
       "5",
       MotionMode::Relative},
      {nullptr, "0,0;1000,10000;3000,10000;5000,-10000;7000,-10000;10000,0",
       InterpolationKind::Linear, "100", "150", MotionMode::Relative},
      {nullptr, "3000,0;1000,5;2000,-5;500,3", InterpolationKind::Linear, "25", "200",
       MotionMode::Absolute},
      {nullptr, "0,0;1000,10000;3000,10000;5000,-10000;7000,-10000;10000,0",
       InterpolationKind::CubicSpline, "7", "3000", MotionMode::Relative},
      {nullptr, "0,0;500,100;1000,-100;1500,50;2000,0;2500,10;3000,-10;3500,0;4000,30",
       InterpolationKind::Lagrange, "10", "2000", MotionMode::Relative},
      {nullptr, "1,0;2,300000000000000000000000000000000000000;3,0", InterpolationKind::Lagrange,
       "1", "10", MotionMode::Absolute},
      {nullptr, "0,0;10,5;0,7", InterpolationKind::Lagrange, "1", "10", MotionMode::Absolute},
  };
  for (const auto& j : jobs) {
    TrajectoryJob job;
    if (j.formula) job.formula = j.formula;
    if (j.keyPoints) job.keyPoints = ParseKeyPointList(j.keyPoints);
    job.method = j.method;
    job.periodText = j.period;
    job.countText = j.count;
    job.mode = j.mode;
    // Copied before the paths are set, so the two runs differ in their paths only.
    TrajectoryJob whole = job;
    whole.outputPath = dir_ / "whole.txt";
    whole.csvPath = dir_ / "whole.csv";
    job.outputPath = dir_ / "stream.txt";
    job.csvPath = dir_ / "stream.csv";
    const std::string expected =
        Outcome([&] { RunTrajectoryJob(whole); }, whole.outputPath, whole.csvPath);
    EXPECT_EQ(Outcome([&] { WriteTrajectoryJob(job); }, job.outputPath, job.csvPath), expected)
        << (j.formula ? j.formula : j.keyPoints);
    // Clears both pairs of files so the " +" check in the next Outcome sees only that job's files.
    fs::remove(whole.outputPath), fs::remove(whole.csvPath);
    fs::remove(job.outputPath), fs::remove(job.csvPath);
  }
  // A folder that is not there fails the write; a failing draw still names its own failure.
  TrajectoryJob job;
  job.formula = "1/(x-200)";
  job.outputPath = dir_ / "missing" / "f.txt";
  // 1/(x-200) divides by 0 at the third sample, t = 200 ms at the 100 ms period. That draw failure
  // is reported rather than the missing folder.
  EXPECT_EQ(Outcome([&] { WriteTrajectoryJob(job); }, job.outputPath, job.csvPath),
            "failed: Divide by zero at t = 200 ms: \"/\" at character 2 divides by 0 (position: "
            "1/(x-200))");
  job.formula = "10*x";
  EXPECT_EQ(Outcome([&] { WriteTrajectoryJob(job); }, job.outputPath, job.csvPath),
            "failed: cannot write " + job.outputPath + ": No such file or directory");
  // No run in this test may leave anything, temporary files included.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Each input has a limit far beyond any trajectory, checked before anything is drawn.
TEST(TrajectoryJob, InputsBeyondTheirLimitsAreRefusedFirst) {
  // 20001 points, one over the key point limit, with x = 0, 1, 2, and so on.
  std::vector<KeyPoint> many(20'001);
  for (std::size_t k = 0; k < many.size(); ++k) many[k] = {static_cast<float>(k), 0.0f};
  const struct {
    std::optional<std::string> formula;
    std::optional<std::vector<KeyPoint>> keyPoints;
    InterpolationKind method;
    const char* period;
    const char* count;
    const char* error;
  } cases[] = {
      {"x",
       {},
       {},
       "100",
       "10000001",
       "the point count 10000001 is more than 10000000, the most a draw makes"},
      {"x",
       {},
       {},
       "1000001",
       "100",
       "the period 1000001 ms is beyond 1000000 ms, the longest a draw takes"},
      {"x",
       {},
       {},
       "-1e400",
       "100",
       "the period -inf ms is beyond 1000000 ms, the longest a draw "
       "takes"},
      {std::string(65537, '1'),
       {},
       {},
       "100",
       "100",
       "the formula has 65537 characters, more than 65536, the most the formula engine reads"},
      {{},
       many,
       InterpolationKind::Linear,
       "100",
       "100",
       "20001 key points are more than 20000, the most a draw takes"},
      {{},
       std::vector<KeyPoint>(many.begin(), many.begin() + 12'000),
       InterpolationKind::Lagrange,
       "1",
       "200000",
       "12000 key points at 200000 samples are too much work: key points times samples may be at "
       "most 2000000000 (take fewer samples or key points)"},
  };
  for (const auto& c : cases) {
    TrajectoryJob job;
    job.formula = c.formula;
    job.keyPoints = c.keyPoints;
    job.method = c.method;
    job.periodText = c.period;
    job.countText = c.count;
    try {
      CheckJobLimits(job);
      ADD_FAILURE() << c.error;
    } catch (const TrajectoryError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    // The draws themselves check the same limits first.
    GeneratedTrajectory g;
    EXPECT_THROW(GenerateJobTrajectory(job), TrajectoryError) << c.error;
  }
  // Exactly 10000000 samples and a period of -1000000 pass, so the bounds are inclusive and the
  // period is bounded by its magnitude.
  TrajectoryJob atTheLimits;
  atTheLimits.formula = "x";
  atTheLimits.countText = "10000000";
  atTheLimits.periodText = "-1000000";
  EXPECT_NO_THROW(CheckJobLimits(atTheLimits));
}

// Warnings come in a fixed order, formula before period. A formula of only spaces counts as empty,
// and a period text without a number counts as 0.
TEST(TrajectoryJob, WarningsForInputsThatDrawAsWrittenButAreSeldomMeant) {
  const struct {
    const char* formula;
    const char* period;
    std::vector<std::string> warnings;
  } cases[] = {
      {"10*x", "100", {}},
      {"  ", "100", {"the formula is empty: every position is 0"}},
      {"10*x",
       "abc",
       {"the period is 0: every sample falls at t = 0 ms, so the trajectory stands still"}},
      {"",
       "-2.5",
       {"the formula is empty: every position is 0",
        "the period is negative (-2.5 ms): the samples run backwards in time from 0, and a "
        "position of 0 at the first sample (t = -0) is written -0"}},
  };
  for (const auto& c : cases) {
    TrajectoryJob job;
    job.formula = c.formula;
    job.periodText = c.period;
    EXPECT_EQ(JobWarnings(job), c.warnings) << c.formula << " " << c.period;
  }
}

// Every refusal below comes before anything is written, so the directory stays empty. Two key
// points with the same x are refused. An empty key point vector is refused as well as an absent
// one.
TEST_F(TrajectoryJobFiles, RefusedJobsWriteNothing) {
  TrajectoryJob job;
  job.keyPoints = ParseKeyPointList("0,0;0,5");
  job.outputPath = dir_ / "f.txt";
  job.csvPath = dir_ / "f.csv";
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // no interval of nonzero width

  job.keyPoints = ParseKeyPointList("0,0;1000,5");
  job.countText = "2\n";  // the count text as typed would break the header line
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);

  job.keyPoints = std::vector<KeyPoint>{};
  job.countText = "2";
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);

  job.keyPoints.reset();
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // neither a formula nor key points
  EXPECT_TRUE(fs::is_empty(dir_));

  job.keyPoints = ParseKeyPointList("0,0;1000,5");
  job.outputPath.clear();
  job.csvPath.clear();
  // With both paths cleared the job has nowhere to write and is refused.
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // nothing to write
}

}  // namespace
}  // namespace qlx
