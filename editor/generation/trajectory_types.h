// Values passed between trajectory generation, the plots and the file writers.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qlx {

// One key point: time in milliseconds and the position to pass through.
struct KeyPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Index of the method combo on the key-point page; any other value generates nothing.
enum class InterpolationKind : int {
  Linear = 0,
  CubicSpline = 1,
  Lagrange = 2,
};

// What a save writes: one position and one velocity per sample, in sample order.
struct TrajectorySamples {
  std::vector<float> positions;
  std::vector<float> velocities;
};

struct PlotPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// Points for one of the three plots ("pos", "vel", "acc"), in the order they are added.
using PlotSeries = std::vector<PlotPoint>;

// How the position column of a saved file is written.
enum class MotionMode : int {
  Relative = 1,  // first position, then differences between successive positions
  Absolute = 2,
};

// Everything one draw produces.
struct GeneratedTrajectory {
  double period = 0.0;  // T in milliseconds; sample c lies at c * period
  TrajectorySamples samples;
  std::vector<float> accelerations;  // one per sample (the CSV export uses them)
  PlotSeries pos;
  PlotSeries vel;
  PlotSeries acc;

  void Clear() { *this = GeneratedTrajectory{}; }
};

// Inputs that cannot make a trajectory (too few key points, an evaluator error, ...).
// The message is meant for the user as it stands.
class TrajectoryError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace qlx
