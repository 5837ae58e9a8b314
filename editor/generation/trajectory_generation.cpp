/*
 * Runs the key-point draw: it checks count, period and key-point count, samples the points into
 * out, and refuses a result holding infinity or NaN.
 */
#include "editor/generation/trajectory_generation.h"

#include <cmath>

#include "editor/generation/input_limits.h"
#include "editor/generation/key_point_sampling.h"
#include "editor/generation/sample_stream.h"

namespace qlx {

void RequireFiniteSamples(GeneratedTrajectory& out) {
  const auto& p = out.samples.positions;
  const auto& v = out.samples.velocities;
  const auto& a = out.accelerations;
  for (std::size_t c = 0; c < p.size(); ++c) {
    // Position is checked before velocity and acceleration, which are checked only where their
    // lists reach sample c; the lowest sample with a bad value decides the message.
    const char* what = nullptr;
    if (!std::isfinite(p[c]))
      what = "position";
    else if (c < v.size() && !std::isfinite(v[c]))
      what = "velocity";
    else if (c < a.size() && !std::isfinite(a[c]))
      what = "acceleration";
    if (what == nullptr) continue;
    const std::string message =
        NonFiniteSampleMessage(what, static_cast<double>(c) * out.period,
                               static_cast<double>(what[0] == 'p'   ? p[c]
                                                   : what[0] == 'v' ? v[c]
                                                                    : a[c]));
    // The message is built first because Clear empties the lists p, v and a refer to.
    out.Clear();
    throw TrajectoryError(message);
  }
}

void GenerateFromKeyPoints(InterpolationKind kind, const std::vector<KeyPoint>& points,
                           double period, int count, GeneratedTrajectory& out) {
  // Emptied before the checks, so a throwing check also leaves out empty.
  out.Clear();
  CheckSampleCount(count);
  CheckPeriod(period);
  CheckKeyPointCount(points.size(), count);
  out.period = period;
  // The period is recorded even when there are no key points to sample.
  if (points.empty()) return;
  SampleKeyPoints(kind, points, period, count, out);
  RequireFiniteSamples(out);
}

}  // namespace qlx
