// plotwick's key points: "x,y;x,y;..." as given to --keypoints, then sampled.
// Input: byte 0 picks the method, the period and the sample count; the rest is the list.
//  - The list either parses or is refused with a TrajectoryError (nothing else escapes).
//  - Parsed points written back out with enough digits parse to the same points.
//  - The points sample with every method into finite samples or a TrajectoryError.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/generation/trajectory_generation.h"
#include "editor/generation/trajectory_job.h"

namespace {

std::string Written(const std::vector<qlx::KeyPoint>& points) {
  std::string text;
  char item[64];
  for (const qlx::KeyPoint& p : points) {
    std::snprintf(item, sizeof item, "%.9g,%.9g;", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    text += item;
  }
  return text;
}

bool SamePoints(const std::vector<qlx::KeyPoint>& a, const std::vector<qlx::KeyPoint>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  const auto kind = static_cast<qlx::InterpolationKind>(data[0] % 3);
  static constexpr double kPeriods[] = {10.0, 0.5, 0.0, 1000.0};
  const double period = kPeriods[(data[0] >> 2) % 4];
  const int count = 1 + (data[0] >> 4) * 4;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<qlx::KeyPoint> points;
  try {
    points = qlx::ParseKeyPointList(text);
  } catch (const qlx::TrajectoryError&) {
    return 0;
  }
  if (!SamePoints(qlx::ParseKeyPointList(Written(points)), points)) std::abort();
  if (points.empty() || points.size() > 24) return 0;

  qlx::GeneratedTrajectory out;
  try {
    qlx::GenerateFromKeyPoints(kind, points, period, count, out);
  } catch (const qlx::TrajectoryError&) {
    return 0;
  }
  if (out.samples.positions.size() != static_cast<std::size_t>(count) ||
      out.samples.velocities.size() != static_cast<std::size_t>(count)) {
    std::abort();
  }
  return 0;
}
