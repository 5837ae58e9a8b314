#include "editor/generation/trajectory_job.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qlx {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TrajectoryJob, KeyPointLists) {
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
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(TrajectoryJobFiles, WritesTheFileAndTheTable) {
  TrajectoryJob job;
  job.keyPoints = ParseKeyPointList("0,0;1000,10000;3000,10000");
  job.periodText = "500";
  job.countText = "4";
  job.mode = MotionMode::Absolute;
  job.outputPath = dir / "f.txt";
  job.csvPath = dir / "f.csv";
  const GeneratedTrajectory g = RunTrajectoryJob(job);
  EXPECT_EQ(g.samples.positions.size(), 4u);
  EXPECT_EQ(Slurp(dir / "f.txt"), "4;500\r\n0;10\r\n5000;10\r\n10000;0\r\n10000;0\r\n");
  EXPECT_EQ(Slurp(dir / "f.csv"),
            "t,position,velocity,acceleration\n0,0,10,0\n500,5000,10,0\n1000,10000,0,0\n1500,10000,"
            "0,0\n");
}

// Each file goes to a temporary file beside it first; a link planted at that name is neither
// opened nor followed.
TEST_F(TrajectoryJobFiles, LinksPlantedAtTheTemporaryNamesAreNotFollowed) {
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  for (const bool table : {false, true}) {
    TrajectoryJob job;
    job.formula = "10*x";
    job.countText = "3";
    const fs::path target = dir / (table ? "f.csv" : "f.txt");
    (table ? job.csvPath : job.outputPath) = target;
    std::ofstream(target) << "old";
    const fs::path planted = platform::NextTemporaryPath(target);
    fs::create_symlink(victim, planted);
    RunTrajectoryJob(job);
    EXPECT_EQ(Slurp(target).substr(0, table ? 2 : 5), table ? "t," : "3;100");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(Slurp(victim), "precious");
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
    job.outputPath = dir / "f.txt";
    const GeneratedTrajectory g = RunTrajectoryJob(job);
    ASSERT_EQ(g.samples.positions.size(), 1000u);
    EXPECT_EQ(g.samples.positions, std::vector<float>(1000, 0.0f));
    const std::string text = Slurp(dir / "f.txt");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "1000;abc\r\n") << count;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);
  }
}

TEST_F(TrajectoryJobFiles, RefusedJobsWriteNothing) {
  TrajectoryJob job;
  job.keyPoints = ParseKeyPointList("0,0;0,5");
  job.outputPath = dir / "f.txt";
  job.csvPath = dir / "f.csv";
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // no interval of nonzero width

  job.keyPoints = ParseKeyPointList("0,0;1000,5");
  job.countText = "2\n";  // the count text as typed would break the header line
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);

  job.keyPoints = std::vector<KeyPoint>{};
  job.countText = "2";
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);

  job.keyPoints.reset();
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // neither a formula nor key points
  EXPECT_TRUE(fs::is_empty(dir));

  job.keyPoints = ParseKeyPointList("0,0;1000,5");
  job.outputPath.clear();
  job.csvPath.clear();
  EXPECT_THROW(RunTrajectoryJob(job), TrajectoryError);  // nothing to write
}

}  // namespace
}  // namespace qlx
