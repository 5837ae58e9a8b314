// The contour error of a 2D or 3D run: how far the actual point of the axes lies from the
// commanded path, the polyline through the commanded points. Unlike the following error of each
// axis it does not count a point that is late but on the path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/analysis/streamed_trajectory.h"
#include "console/analysis/trace_sample.h"

namespace qlx::analysis {

using Point3 = std::array<double, 3>;

struct CommandedPath {
  int dimensions = 2;                  // 2 or 3; unused coordinates are 0
  std::vector<Point3> points;          // the commanded point of each streamed point
  std::vector<std::size_t> fileLines;  // of the first axis's file, one per point or empty
};

// The path the axes' streams command together, as long as the shortest of them. Throws
// std::invalid_argument unless 2 or 3 axes are given.
CommandedPath PathOf(const std::vector<const StreamedTrajectory*>& axes);

struct ContourSample {
  double timeS = 0;
  Point3 actual{};          // the axes' actual positions, read as close together as the line allows
  std::int64_t point = -1;  // streamed point being executed, -1 when not known
};

struct ContourError {
  double timeS = 0;
  std::int64_t point = -1;
  double distance = 0;  // to the nearest point of the path, pulses
  std::size_t nearestSegment =
      0;  // the path's segment from point k to k + 1 (k alone for one point)
};

// `window` > 0 looks only at the segments within that many points of a reading's point, so a
// path that crosses itself is judged where the drive is on it; 0 (or a reading without a
// point) looks at the whole path. Throws std::invalid_argument for an empty path, or readings
// out of time order or holding no number.
std::vector<ContourError> ContourErrors(const CommandedPath& path,
                                        const std::vector<ContourSample>& samples,
                                        std::size_t window = 0);

struct ContourReport {
  std::size_t readings = 0;
  double maxDistance = 0;
  RunPlace maxAt;  // point: the reading's point when known, else the nearest segment's start
  double rms = 0;  // time-weighted, as the following error's
};

ContourReport AnalyseContour(const CommandedPath& path, const std::vector<ContourError>& errors);

}  // namespace qlx::analysis
