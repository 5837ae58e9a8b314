// LimitReportText: the check's report as a person reads it.
#include <string>

#include "console/analysis/number_text.h"
#include "console/analysis/trajectory_limits.h"

namespace qlx::analysis {
namespace {

std::string At(std::size_t line, std::size_t point) {
  const std::string p = "point " + std::to_string(point);
  return line != 0 ? "line " + std::to_string(line) + ", " + p : p;
}

std::string PeakLine(const char* what, const LimitPeak& peak, const char* unit,
                     const std::optional<double>& limit) {
  std::string out = std::string(what) + ": ";
  // A peak without any value is written "none".
  if (!peak.any) return out + "none\n";
  out += "peak " + Readable(peak.value) + " " + unit + " at " + At(peak.line, peak.point);
  // The limit has no unit of its own here, because the peak before it already gives one.
  if (limit) out += ", limit " + Readable(*limit);
  return out + "\n";
}

// Each unit starts with a space because ViolationLine appends it directly to a number. Period and
// the range kinds get an empty unit.
const char* Unit(LimitKind kind) {
  switch (kind) {
    case LimitKind::Speed:
    case LimitKind::SpeedColumn: return " pulses/ms";
    case LimitKind::Acceleration:
    case LimitKind::Stopping: return " pulses/ms²";
    default: return "";
  }
}

std::string What(LimitKind kind) {
  switch (kind) {
    case LimitKind::Speed: return "speed from the positions";
    case LimitKind::SpeedColumn: return "speed column";
    case LimitKind::Acceleration: return "acceleration";
    case LimitKind::Stopping: return "stopping after the last point takes";
    case LimitKind::PositionRange: return "position";
    case LimitKind::SpeedRange: return "speed column";
    // Period has its own sentence in ViolationLine, so it gets no wording here and falls through
    // to the empty string.
    case LimitKind::Period: break;
  }
  return "";
}

std::string ViolationLine(const LimitViolation& v) {
  // For the period, limit is the drive's period and worst is the period the file was made for, not
  // values at points.
  if (v.kind == LimitKind::Period) {
    return "period: the drive runs a point every " + Readable(v.limit) +
           " ms, the file was made for " + Readable(v.worst) + " ms\n";
  }
  std::string out = At(v.firstLine, v.firstPoint);
  // A violation over several points is written as a range with its count and its worst point; for
  // example, points 3 to 7 give "(5 points)".
  const bool run = v.lastPoint != v.firstPoint;
  if (run) {
    out += " to " + At(v.lastLine, v.lastPoint) + " (" +
           std::to_string(v.lastPoint - v.firstPoint + 1) + " points)";
  }
  const std::string unit = Unit(v.kind);
  out += ": " + What(v.kind) + (run ? " up to " : " ") + Readable(v.worst) + unit;
  if (run) out += " at " + At(v.worstLine, v.worstPoint);
  // The range kinds name the 16-bit bounds instead of a limit.
  switch (v.kind) {
    case LimitKind::PositionRange:
      return out + ", beyond the 16 bits of 0x7A (" + std::to_string(kShortWriteMin) + ".." +
             std::to_string(kShortWriteMax) + "); --mode 7c7d sends all 32\n";
    case LimitKind::SpeedRange:
      return out + ", beyond the 16 bits a queue write gives a speed (" +
             std::to_string(kShortWriteMin) + ".." + std::to_string(kShortWriteMax) + ")\n";
    default: return out + ", above the limit " + Readable(v.limit) + unit + "\n";
  }
}

}  // namespace

std::string LimitReportText(const std::string& name, const LimitReport& report) {
  const LimitSetup& s = report.setup;
  std::string out = name + ": " + std::to_string(report.points) + " points, a point every " +
                    Readable(s.periodMs) + " ms, " +
                    (s.motion == MotionMode::Relative ? "relative" : "absolute") +
                    " positions, sent with " +
                    (s.write == QueueWrite::Short7A ? "0x7A" : "0x7C + 0x7D") + "\n";
  out += PeakLine("speed from the positions", report.speed, "pulses/ms", s.maxSpeed);
  out += PeakLine("speed column", report.speedColumn, "pulses/ms", s.maxSpeed);
  std::string acceleration = "acceleration";
  // The span is only mentioned when the acceleration is taken over more than one point either
  // side.
  if (report.accelerationSpan > 1) {
    acceleration += " (over " + std::to_string(report.accelerationSpan) + " points either side)";
  }
  out += PeakLine(acceleration.c_str(), report.acceleration, "pulses/ms²", s.maxAccel);
  for (const LimitViolation& v : report.violations) out += ViolationLine(v);
  const std::size_t count = report.violations.size();
  if (count == 0) return out + "no violations\n";
  // A single violation is written in the singular.
  return out + std::to_string(count) + (count == 1 ? " violation\n" : " violations\n");
}

}  // namespace qlx::analysis
