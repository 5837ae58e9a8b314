// A table of the samples for other tools: t (ms), position, velocity, acceleration.
#pragma once

#include <string>

#include "trajectory_types.h"

namespace qlx {

// Header "t,position,velocity,acceleration", then one line per sample with the shortest text
// that reads back to the same number. Lines end in LF. Throws TrajectoryError for a value that
// is not a finite number or lists of different lengths.
std::string TrajectoryCsvText(const GeneratedTrajectory& trajectory);

}  // namespace qlx
