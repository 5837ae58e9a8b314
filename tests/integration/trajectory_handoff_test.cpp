// The speed-position file is the only thing the editor and the console share: every file the
// editor saves must load in the console with a passing count check and the same points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "console/run/speed_position_file.h"
#include "editor/generation/formula_sampling.h"
#include "editor/generation/trajectory_file.h"
#include "editor/generation/trajectory_generation.h"

namespace {

// One row of the parameter table; `name` is both the test-name suffix and part of the temporary
// file's name, so it must be unique and usable in both.
struct HandoffCase {
  const char* name;
  const char* formula;  // empty: the default key points with `method`
  qlx::InterpolationKind method;
  int count;
  double period;
  qlx::MotionMode mode;
};

// Key points shared by every row with an empty formula; rows with a formula never use them.
const std::vector<qlx::KeyPoint> kKeyPoints{{0, 0},        {1000, 10000}, {3000, 10000},
                                            {5000, -5000}, {7000, 0},     {10000, 0}};

// An empty formula selects key-point generation with the row's method; otherwise the formula is
// sampled and `method` is ignored.
qlx::GeneratedTrajectory Generate(const HandoffCase& c) {
  qlx::GeneratedTrajectory out;
  // Wrapping in std::string needs a non-null pointer; every row gives a string, empty or not.
  if (std::string(c.formula).empty()) {
    qlx::GenerateFromKeyPoints(c.method, kKeyPoints, c.period, c.count, out);
  } else {
    qlx::GenerateFromFormula(c.formula, c.period, c.count, out);
  }
  return out;
}

class TrajectoryHandoff : public ::testing::TestWithParam<HandoffCase> {};

TEST_P(TrajectoryHandoff, SavedFileLoadsWithPassingCountCheckAndSamePoints) {
  const HandoffCase& c = GetParam();
  const qlx::GeneratedTrajectory trajectory = Generate(c);
  // Generation must yield exactly `count` points, or the point-by-point comparison below would not
  // mean anything; ASSERT stops the case here.
  ASSERT_EQ(trajectory.samples.positions.size(), static_cast<std::size_t>(c.count));

  // The process id keeps parallel runs of the suite from sharing a file, and the case name keeps
  // rows apart within one run.
  const auto path =
      std::filesystem::temp_directory_path() /
      (std::string("qlx-handoff-") + c.name + "-" + std::to_string(::getpid()) + ".txt");
  // Count and period go in as text, as the window passes them; the period is cut to an int first,
  // so 25.0 becomes "25".
  qlx::SaveTrajectory(path.string(), trajectory.samples, c.mode, std::to_string(c.count),
                      std::to_string(static_cast<int>(c.period)));

  qlx::SpeedPositionData data;
  ASSERT_TRUE(qlx::ReadSpeedPositionFile(path, data));
  // The file is removed as soon as it is read, before any EXPECT can report a mismatch.
  std::filesystem::remove(path);
  EXPECT_TRUE(qlx::PassesCountCheck(data));
  EXPECT_EQ(data.headerPeriod, static_cast<int>(c.period));
  // ASSERT, so that indexing data.positions and data.speeds below stays in range.
  ASSERT_EQ(data.positions.size(), trajectory.samples.positions.size());

  // Relative files carry the first position, then differences: summing them back must stay
  // within the rounding of each written difference.
  double rebuilt = 0;
  for (std::size_t i = 0; i < data.positions.size(); ++i) {
    const double sampled = trajectory.samples.positions[i];
    const double loaded =
        c.mode == qlx::MotionMode::Absolute ? data.positions[i] : (rebuilt += data.positions[i]);
    // Each written relative difference may be off by up to 0.5, and the errors add up: point 3
    // sums four differences and allows 0.5 * 4 + 0.001 = 2.001.
    const double tolerance = c.mode == qlx::MotionMode::Absolute ? 0.5 : 0.5 * (i + 1) + 1e-3;
    EXPECT_NEAR(loaded, sampled, tolerance) << "point " << i;
    // Speeds are not accumulated in either mode, so a flat 0.5 applies to them everywhere.
    EXPECT_NEAR(data.speeds[i], trajectory.samples.velocities[i], 0.5) << "point " << i;
  }
}

// Five rows cover both modes, formula sampling and three interpolation kinds; the last argument
// names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    EditorToConsole, TrajectoryHandoff,
    ::testing::Values(
        HandoffCase{
            "formula_relative", "30000*sin(2*pi*x/10000)", {}, 100, 100, qlx::MotionMode::Relative},
        HandoffCase{
            "formula_absolute", "30000*sin(2*pi*x/10000)", {}, 100, 100, qlx::MotionMode::Absolute},
        HandoffCase{"linear_absolute", "", qlx::InterpolationKind::Linear, 200, 50,
                    qlx::MotionMode::Absolute},
        HandoffCase{"spline_relative", "", qlx::InterpolationKind::CubicSpline, 400, 25,
                    qlx::MotionMode::Relative},
        HandoffCase{"lagrange_absolute", "", qlx::InterpolationKind::Lagrange, 100, 100,
                    qlx::MotionMode::Absolute}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
