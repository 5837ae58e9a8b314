// One trajectory made and written without the window: what plotwick does when it is given
// --formula or --keypoints on its command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/generation/trajectory_types.h"

namespace qlx {

struct TrajectoryJob {
  std::optional<std::string> formula;              // the function page's formula in x
  std::optional<std::vector<KeyPoint>> keyPoints;  // or key points with a method
  InterpolationKind method = InterpolationKind::Linear;
  std::string periodText = "100";  // as the window's edits start
  std::string countText = "100";
  MotionMode mode = MotionMode::Relative;
  std::string outputPath;  // speed-position file, when not empty
  std::string csvPath;     // table of t, position, velocity, acceleration
};

// "x,y;x,y;..." with decimal numbers; blanks around numbers and one trailing ";" allowed.
// Throws TrajectoryError naming the first item that is not a key point.
std::vector<KeyPoint> ParseKeyPointList(std::string_view text);

// "linear", "spline" or "lagrange"; throws TrajectoryError otherwise.
InterpolationKind ParseMethodName(std::string_view text);

// "relative" or "absolute"; throws TrajectoryError otherwise.
MotionMode ParseMotionModeName(std::string_view text);

// Throws TrajectoryError when the job asks for more than a draw takes (input_limits.h).
void CheckJobLimits(const TrajectoryJob& job);

// What the job draws as written but is seldom meant: an empty formula, a period of 0 or below.
// One English line each, without the program's name.
std::vector<std::string> JobWarnings(const TrajectoryJob& job);

// Generates the job's trajectory without writing anything. Throws TrajectoryError.
GeneratedTrajectory GenerateJobTrajectory(const TrajectoryJob& job);

// Generates the trajectory and writes the files the job names. Throws TrajectoryError or
// platform::FileWriteError with a one-line message; nothing is written when generation fails.
GeneratedTrajectory RunTrajectoryJob(const TrajectoryJob& job);

// The same files as RunTrajectoryJob, byte for byte, written as the samples are made: the
// memory a run takes does not grow with the count. Fails with the same messages, and writes
// nothing when it fails.
void WriteTrajectoryJob(const TrajectoryJob& job);

}  // namespace qlx
