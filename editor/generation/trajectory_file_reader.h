// A speed-position file read back, to show a trajectory the editor (or anyone) wrote: the
// header "count;period", then "position;speed" lines. Each value is read as the console reads
// it: the whole number it starts with, 0 when it starts with none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/generation/trajectory_types.h"

namespace qlx {

struct TrajectoryFileContent {
  std::string periodText;          // the header's period as written
  std::vector<float> positions;    // the position column as written (relative or absolute)
  std::vector<float> speeds;       // the speed column
  std::size_t notNumberLines = 0;  // lines (the header is line 1) with text that is no number
  std::vector<std::size_t> listedNotNumberLines;  // the first ten of them
};

// Throws TrajectoryError when the file cannot be read, is larger than
// kLargestTrajectoryFileBytes (checked before reading), has no header or no points.
TrajectoryFileContent ReadTrajectoryFile(const std::string& path);

// What the file's columns describe, sampled every `period` ms: positions (a relative file's
// first position, then its changes added up), its speeds as velocities, and their change per
// period as accelerations (0 at the last sample).
GeneratedTrajectory TrajectoryFromFile(const TrajectoryFileContent& content, MotionMode mode,
                                       double period);

}  // namespace qlx
