// Limits before a run: the speeds and accelerations a file's points ask for, values the queue
// write cannot carry and the period, each violation with its points and lines.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/analysis/trajectory_limits.h"

namespace qlx::analysis {
namespace {

namespace fs = std::filesystem;

// The points of `content`, read as the console reads a file, with their lines.
SpeedPositionData Read(const std::string& content) {
  static int counter = 0;
  const fs::path path = fs::temp_directory_path() / ("qlx_limits_" + std::to_string(getpid()) +
                                                     "_" + std::to_string(counter++) + ".txt");
  std::ofstream(path, std::ios::binary) << content;
  SpeedPositionData data;
  const bool read = ReadSpeedPositionFile(path, data);
  fs::remove(path);
  EXPECT_TRUE(read);
  return data;
}

LimitSetup Limits(double period, std::optional<double> maxSpeed = std::nullopt,
                  std::optional<double> maxAccel = std::nullopt,
                  MotionMode motion = MotionMode::Relative,
                  QueueWrite write = QueueWrite::Short7A) {
  return {period, maxSpeed, maxAccel, motion, write};
}

struct Expected {
  LimitKind kind;
  std::size_t firstPoint, lastPoint, firstLine, lastLine;
  double worst;
  std::size_t worstPoint;
};

struct LimitCase {
  const char* name;
  std::string file;
  LimitSetup setup;
  std::vector<Expected> violations;
};

// Relative steps 0, 1000, 3000, 1000 at 10 ms: speeds 0, 100, 300, 100 pulses/ms;
// accelerations from rest 0, 10, 20, -20, then -10 to stop. A blank line and a comment push the
// lines.
const char* const kSteps = "4;10\r\n0;0\r\n1000;100\r\n\r\n# fast\r\n3000;300\r\n1000;100\r\n";

TEST(TrajectoryLimits, ViolationsNameTheirPointsAndLines) {
  const LimitCase cases[] = {
      {"within every limit", kSteps, Limits(10, 300, 20), {}},
      {"speed",
       kSteps,
       Limits(10, 200),
       {{LimitKind::Speed, 2, 2, 6, 6, 300, 2}, {LimitKind::SpeedColumn, 2, 2, 6, 6, 300, 2}}},
      {"speed column too",
       "2;10\n5;5\n30;1\n",
       Limits(10, 2.5),
       {{LimitKind::SpeedColumn, 0, 0, 2, 2, 5, 0}, {LimitKind::Speed, 1, 1, 3, 3, 3, 1}}},
      {"acceleration, a run of two",
       kSteps,
       Limits(10, std::nullopt, 15),
       {{LimitKind::Acceleration, 2, 3, 6, 7, 20, 2}}},
      {"stopping after the last point",
       kSteps,
       Limits(10, std::nullopt, 5),
       {{LimitKind::Acceleration, 1, 3, 3, 7, 20, 2}, {LimitKind::Stopping, 3, 3, 7, 7, -10, 3}}},
      // Absolute: from rest at 100, speeds 1, 2, -2; accelerations 0.1, 0.1, -0.4, stop 0.2.
      {"absolute positions",
       "4;10\n100;0\n110;0\n130;0\n110;0\n",
       Limits(10, 1.5, 0.3, MotionMode::Absolute),
       {{LimitKind::Speed, 2, 3, 4, 5, 2, 2}, {LimitKind::Acceleration, 3, 3, 5, 5, -0.4, 3}}},
      {"beyond 16 bits with 0x7A",
       "3;10\n1;40000\n-32768;1\n-40000;-32768\n",
       Limits(10),
       {{LimitKind::SpeedRange, 0, 0, 2, 2, 40000, 0},
        {LimitKind::PositionRange, 2, 2, 4, 4, -40000, 2}}},
      {"0x7C + 0x7D carry the positions",
       "3;10\n1;40000\n-32768;1\n-40000;-32768\n",
       Limits(10, std::nullopt, std::nullopt, MotionMode::Relative, QueueWrite::Long7C7D),
       {{LimitKind::SpeedRange, 0, 0, 2, 2, 40000, 0}}},
      {"the drive's period differs", kSteps, Limits(5), {{LimitKind::Period, 0, 0, 0, 0, 10, 0}}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LimitReport report = CheckTrajectoryLimits(Read(c.file), c.setup);
    ASSERT_EQ(report.violations.size(), c.violations.size());
    for (std::size_t i = 0; i < c.violations.size(); ++i) {
      const LimitViolation& v = report.violations[i];
      const Expected& e = c.violations[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(v.kind, e.kind);
      EXPECT_EQ(v.firstPoint, e.firstPoint);
      EXPECT_EQ(v.lastPoint, e.lastPoint);
      EXPECT_EQ(v.firstLine, e.firstLine);
      EXPECT_EQ(v.lastLine, e.lastLine);
      EXPECT_DOUBLE_EQ(v.worst, e.worst);
      EXPECT_EQ(v.worstPoint, e.worstPoint);
    }
  }
}

TEST(TrajectoryLimits, PeaksWithTheirPlaces) {
  const LimitReport report = CheckTrajectoryLimits(Read(kSteps), Limits(10));
  EXPECT_DOUBLE_EQ(report.speed.value, 300);
  EXPECT_EQ(report.speed.line, 6U);
  EXPECT_DOUBLE_EQ(report.acceleration.value, 20);  // the first of 20 and -20
  EXPECT_EQ(report.acceleration.point, 2U);
  EXPECT_DOUBLE_EQ(report.speedColumn.value, 300);
  EXPECT_TRUE(report.violations.empty());
  EXPECT_THROW(CheckTrajectoryLimits(Read(kSteps), Limits(0)), std::invalid_argument);
  // One absolute point: no move is known.
  const LimitReport single =
      CheckTrajectoryLimits(Read("1;10\n5;0\n"), Limits(10, 1, 1, MotionMode::Absolute));
  EXPECT_FALSE(single.speed.any);
  EXPECT_DOUBLE_EQ(single.acceleration.value, 0);
  // No points, and a limit so small that no file is long enough for its span.
  const LimitReport none = CheckTrajectoryLimits(SpeedPositionData{}, Limits(10, 1, 1e-300));
  EXPECT_EQ(none.accelerationSpan, 1000000000U);
  ASSERT_EQ(none.violations.size(), 1U);
  EXPECT_EQ(none.violations[0].kind, LimitKind::Period);
}

// A constant 0.01 pulses/ms² from rest at 5 ms a point, positions rounded to whole pulses:
// point by point the rounding alone reads as 0.04 pulses/ms² and more; over the span the limit
// asks for it stays below 0.02, and only the stop at the end exceeds that.
TEST(TrajectoryLimits, RoundingToWholePulsesIsNoAcceleration) {
  std::string file = "40;5\n";
  for (int i = 0; i < 40; ++i)
    file += std::to_string(std::lround(0.5 * 0.01 * 25 * i * i)) + ";0\n";
  const SpeedPositionData data = Read(file);
  const LimitReport raw =
      CheckTrajectoryLimits(data, Limits(5, std::nullopt, std::nullopt, MotionMode::Absolute));
  EXPECT_EQ(raw.accelerationSpan, 1U);
  EXPECT_GE(std::abs(raw.acceleration.value), 0.04);

  const LimitReport report =
      CheckTrajectoryLimits(data, Limits(5, std::nullopt, 0.02, MotionMode::Absolute));
  EXPECT_EQ(report.accelerationSpan, 7U);  // 2 / (35 ms)² = 0.0016
  ASSERT_FALSE(report.violations.empty());
  for (const LimitViolation& v : report.violations) {
    EXPECT_GE(v.firstPoint, 40U - 7) << "only the stop exceeds the limit";
  }
  EXPECT_EQ(report.violations.back().kind, LimitKind::Stopping);

  // Half the acceleration is exceeded from the start.
  const LimitReport strict =
      CheckTrajectoryLimits(data, Limits(5, std::nullopt, 0.005, MotionMode::Absolute));
  ASSERT_FALSE(strict.violations.empty());
  EXPECT_EQ(strict.violations.front().kind, LimitKind::Acceleration);
  EXPECT_LT(strict.violations.front().firstPoint, strict.accelerationSpan);
}

TEST(TrajectoryLimits, ReportText) {
  const LimitReport report = CheckTrajectoryLimits(Read(kSteps), Limits(5, 200, 15));
  EXPECT_EQ(LimitReportText("steps.txt", report),
            "steps.txt: 4 points, a point every 5 ms, relative positions, sent with 0x7A\n"
            "speed from the positions: peak 600 pulses/ms at line 6, point 2, limit 200\n"
            "speed column: peak 300 pulses/ms at line 6, point 2, limit 200\n"
            "acceleration: peak 80 pulses/ms² at line 6, point 2, limit 15\n"
            "period: the drive runs a point every 5 ms, the file was made for 10 ms\n"
            "line 3, point 1 to line 7, point 3 (3 points): acceleration up to 80 pulses/ms² at "
            "line 6, point 2, above the limit 15 pulses/ms²\n"
            "line 6, point 2: speed from the positions 600 pulses/ms, above the limit 200 "
            "pulses/ms\n"
            "line 6, point 2: speed column 300 pulses/ms, above the limit 200 pulses/ms\n"
            "line 7, point 3: stopping after the last point takes -40 pulses/ms², above the "
            "limit 15 pulses/ms²\n"
            "5 violations\n");
  EXPECT_NE(LimitReportText("ok.txt", CheckTrajectoryLimits(Read(kSteps), Limits(10)))
                .find("\nno violations\n"),
            std::string::npos);
  EXPECT_NE(LimitReportText("x.txt", CheckTrajectoryLimits(Read(kSteps), Limits(10, {}, 0.005)))
                .find("\nacceleration (over 7 points either side): peak "),
            std::string::npos);
}

}  // namespace
}  // namespace qlx::analysis
