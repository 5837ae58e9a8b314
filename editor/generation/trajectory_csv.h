// A table of the samples for other tools: t (ms), position, velocity, acceleration.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editor/generation/trajectory_types.h"

namespace qlx {

// Header "t,position,velocity,acceleration", then one line per sample with the shortest text
// that reads back to the same number. Lines end in LF. Throws TrajectoryError for a value that
// is not a finite number or lists of different lengths.
std::string TrajectoryCsvText(const GeneratedTrajectory& trajectory);

// The same text handed to `write` piece by piece, for tables too large to build whole. Checks
// everything before the first piece: on a throw nothing has been written.
void WriteTrajectoryCsv(const GeneratedTrajectory& trajectory,
                        const std::function<void(std::string_view)>& write);

// One line of the table ("t,position,velocity,acceleration" and LF) appended to `out`; the values
// are not checked.
void AppendTrajectoryCsvLine(std::string& out, double t, float position, float velocity,
                             float acceleration);
inline constexpr std::string_view kTrajectoryCsvHeader = "t,position,velocity,acceleration\n";

// Throws the TrajectoryError that writing the table would throw.
void CheckTrajectoryCsv(const GeneratedTrajectory& trajectory);

}  // namespace qlx
