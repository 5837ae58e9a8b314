// The editor's draw without the window: key points or a formula, T and N in; the samples to
// save and the three plot series out.
#pragma once

#include <string>
#include <vector>

#include "editor/generation/trajectory_types.h"

namespace qlx {

// Key-point page. out is emptied first; with no key points it stays empty. Throws
// TrajectoryError first of all for inputs beyond the limits of input_limits.h; throws
// TrajectoryError with a message for the user when the key points cannot be sampled (see
// SampleKeyPoints) or a sample comes out as infinity or NaN; in the latter case out is
// emptied, so no unusable samples remain.
void GenerateFromKeyPoints(InterpolationKind kind, const std::vector<KeyPoint>& points,
                           double period, int count, GeneratedTrajectory& out);

// Throws TrajectoryError naming the first sample time with a position, velocity or
// acceleration that is not a finite number, after emptying out.
void RequireFiniteSamples(GeneratedTrajectory& out);

}  // namespace qlx
