// What a drive was commanded, point by point, in the order it executes them: the positions a
// stream's points set (added up in relative mode, cut to 16 bits by 0x7A), the file line each
// came from and the QLX period the drive ran them at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/run/speed_position_file.h"

namespace qlx::analysis {

// Register 45: a point is an increment over the set position, or the set position itself.
enum class MotionMode { Relative, Absolute };

// Queue writes: 0x7A carries the low 16 bits of a position, 0x7C + 0x7D all 32.
enum class QueueWrite { Short7A, Long7C7D };

struct StreamSetup {
  MotionMode motion = MotionMode::Relative;
  QueueWrite write = QueueWrite::Short7A;
  // Relative mode: the drive's set position before the first point.
  double origin = 0;
  // Points streamed: more than the file holds start over at its first point, as a stream
  // wraps; 0 for one pass.
  std::size_t points = 0;
  double periodMs = 0;
};

class StreamedTrajectory {
 public:
  StreamedTrajectory() = default;
  // Commanded positions given as they are; `fileLines` one per point or empty.
  StreamedTrajectory(std::vector<double> commanded, std::vector<std::size_t> fileLines,
                     double periodMs);
  // The points of a file as the drive executes them. Throws std::invalid_argument for a file
  // without points.
  static StreamedTrajectory FromFile(const SpeedPositionData& data, const StreamSetup& setup);

  std::size_t Size() const { return size_; }
  double PeriodMs() const { return periodMs_; }
  // The position point `point` commands (point < Size()).
  double Commanded(std::size_t point) const;
  // The line of the file point `point` came from, 0 when not known.
  std::size_t FileLine(std::size_t point) const;

 private:
  // One pass; each further pass adds passShift_ to it (relative mode).
  std::vector<double> pass_;
  double passShift_ = 0;
  std::vector<std::size_t> lines_;
  std::size_t size_ = 0;
  double periodMs_ = 0;
};

}  // namespace qlx::analysis
