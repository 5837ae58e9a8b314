// Limits before a run: what a speed-position file asks of a drive, against what the drive can
// do and how it will be fed. The speeds and accelerations the positions imply at the drive's
// QLX period, the file's own speed column, values the 16-bit queue write cannot carry, and the
// period the drive holds against the one the file was made for. Each violation names its
// points and their file lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/analysis/streamed_trajectory.h"
#include "console/run/speed_position_file.h"

namespace qlx::analysis {

struct LimitSetup {
  double periodMs = 0;             // the QLX period the drive runs the points at, above 0
  std::optional<double> maxSpeed;  // pulses per ms
  std::optional<double> maxAccel;  // pulses per ms²
  MotionMode motion = MotionMode::Relative;
  QueueWrite write = QueueWrite::Short7A;
};

enum class LimitKind {
  Period,         // the drive's period differs from the file's header
  Speed,          // implied by the positions
  SpeedColumn,    // the file's own speeds
  Acceleration,   // implied by the positions, from rest before the first point
  Stopping,       // to rest after the last point
  PositionRange,  // beyond the 16 bits of a 0x7A position
  SpeedRange,     // beyond the 16 bits every queue write gives a speed
};

// A run of consecutive points that exceed one limit.
struct LimitViolation {
  LimitKind kind = LimitKind::Speed;
  std::size_t firstPoint = 0;
  std::size_t lastPoint = 0;
  std::size_t firstLine = 0;  // file lines; 0 when not known
  std::size_t lastLine = 0;
  double worst = 0;  // the value of largest magnitude in the run (Period: the file's period)
  std::size_t worstPoint = 0;
  std::size_t worstLine = 0;
  double limit = 0;  // (Period: the drive's period)
};

struct LimitPeak {
  bool any = false;
  double value = 0;  // of largest magnitude, with its sign
  std::size_t point = 0;
  std::size_t line = 0;
};

struct LimitReport {
  std::size_t points = 0;
  LimitSetup setup;
  std::int32_t filePeriodMs = 0;  // the header's
  LimitPeak speed;                // implied by the positions, pulses per ms
  LimitPeak speedColumn;
  LimitPeak acceleration;            // pulses per ms², starting and stopping included
  std::size_t accelerationSpan = 1;  // points either side the accelerations are taken over
  // The period first, then in the order of their first points.
  std::vector<LimitViolation> violations;
};

// The 16 bits a queue write gives a value, as the drive reads them: signed.
inline constexpr std::int32_t kShortWriteMin = -32768;
inline constexpr std::int32_t kShortWriteMax = 32767;

// The points either side over which accelerations are taken: one, or with an acceleration
// limit as many as it takes for positions rounded to whole pulses to move an acceleration by a
// tenth of the limit at most, so rounding does not count as acceleration.
std::size_t AccelerationSpan(const LimitSetup& setup);

// In relative mode every point moves by its position, the first one too. In absolute mode the
// move to the first point depends on where the drive stands and is not checked; the drive is
// taken to rest at the first point. The drive starts from rest and comes to rest after the last
// point. Throws std::invalid_argument for a period not above 0.
LimitReport CheckTrajectoryLimits(const SpeedPositionData& data, const LimitSetup& setup);

// The report as lines for a person: the setup, the peaks, one line per violation and the
// count, each ending in a line feed. `name` names the file.
std::string LimitReportText(const std::string& name, const LimitReport& report);

}  // namespace qlx::analysis
