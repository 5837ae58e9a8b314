// Sampling a table of key points with one of the three interpolation methods.
#pragma once

#include <memory>
#include <vector>

#include "editor/generation/sample_stream.h"
#include "editor/generation/trajectory_types.h"

namespace qlx {

// Samples the key points at t_c = c * T, c = 0 .. N-1 (N >= 1), appending to out.samples,
// out.accelerations and the three plot series. An unknown kind appends nothing.
// Throws TrajectoryError when the key points cannot be sampled by the method:
//   - any method: a key point that is not a finite number;
//   - Linear: fewer than two key points, or no interval of nonzero width (the "pos" series,
//     and for the second case all three series, are already filled by then);
//   - CubicSpline: fewer than two key points, or x not strictly increasing;
//   - Lagrange: two key points with the same x, or T = 0 (its velocity is a difference over
//     one period);
// and, with out emptied, at the first sample (in sample order, then position, velocity,
// acceleration) that is not a finite number.
// The series of Linear come from the key points themselves (a staircase for "vel"); the
// other methods plot their samples.
void SampleKeyPoints(InterpolationKind kind, const std::vector<KeyPoint>& points, double period,
                     int count, GeneratedTrajectory& out);

// The samples of the same draw one at a time, for N samples. Throws the TrajectoryError of key
// points the method cannot sample at once; Next throws at the first sample that is not a finite
// number. An unknown kind gives no stream (nullptr).
std::unique_ptr<SampleStream> KeyPointSampleStream(InterpolationKind kind,
                                                   const std::vector<KeyPoint>& points,
                                                   double period, int count);

}  // namespace qlx
