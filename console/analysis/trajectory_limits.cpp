#include "console/analysis/trajectory_limits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace qlx::analysis {
namespace {

// Gathers the points that exceed one limit into runs of consecutive points.
class Runs {
 public:
  Runs(LimitKind kind, double limit, const SpeedPositionData& data, LimitReport& report)
      : kind_(kind), limit_(limit), data_(data), report_(report) {}

  // The value at `point`; exceeds when its magnitude is above the limit.
  void Add(std::size_t point, double value) {
    if (!(std::abs(value) > limit_)) return;
    const std::size_t line = LineOf(data_, point);
    if (open_ && point == open_->lastPoint + 1) {
      open_->lastPoint = point;
      open_->lastLine = line;
    } else {
      Close();
      open_ = LimitViolation{kind_, point, point, line, line, value, point, line, limit_};
    }
    if (std::abs(value) > std::abs(open_->worst)) {
      open_->worst = value;
      open_->worstPoint = point;
      open_->worstLine = line;
    }
  }
  void Close() {
    if (open_) report_.violations.push_back(*open_);
    open_.reset();
  }

  static std::size_t LineOf(const SpeedPositionData& data, std::size_t point) {
    return point < data.lines.size() ? data.lines[point] : 0;
  }

 private:
  LimitKind kind_;
  double limit_;
  const SpeedPositionData& data_;
  LimitReport& report_;
  std::optional<LimitViolation> open_;
};

void Track(LimitPeak& peak, double value, std::size_t point, const SpeedPositionData& data) {
  if (peak.any && !(std::abs(value) > std::abs(peak.value))) return;
  peak = {true, value, point, Runs::LineOf(data, point)};
}

constexpr double kNoLimit = INFINITY;

}  // namespace

std::size_t AccelerationSpan(const LimitSetup& setup) {
  if (!setup.maxAccel || !(setup.periodMs > 0)) return 1;
  // Positions are whole pulses: a second difference over k points may be off by 2 pulses,
  // 2 / (k T)² in acceleration; a tenth of the limit at most.
  const double spanMs = std::sqrt(20 / *setup.maxAccel);
  // Beyond a file's length a longer span changes nothing; the bound keeps the count a number.
  const double points = std::min(std::ceil(spanMs / setup.periodMs), 1e9);
  return std::max<std::size_t>(1, static_cast<std::size_t>(points));
}

LimitReport CheckTrajectoryLimits(const SpeedPositionData& data, const LimitSetup& setup) {
  if (!(setup.periodMs > 0)) throw std::invalid_argument("the QLX period must be above 0 ms");
  LimitReport report;
  report.points = data.positions.size();
  report.setup = setup;
  report.filePeriodMs = data.headerPeriod;
  if (static_cast<double>(data.headerPeriod) != setup.periodMs) {
    report.violations.push_back({LimitKind::Period, 0, 0, 0, 0,
                                 static_cast<double>(data.headerPeriod), 0, 0, setup.periodMs});
  }
  const double period = setup.periodMs;
  const std::size_t n = data.positions.size();

  // Where the drive's set position stands after each point: at rest before the first (at 0 in
  // relative mode, at the first point in absolute mode) and after the last.
  std::vector<double> set(n);
  for (std::size_t i = 0; i < n; ++i) {
    set[i] = setup.motion == MotionMode::Relative ? (i > 0 ? set[i - 1] : 0) + data.positions[i]
                                                  : data.positions[i];
  }
  const double before = setup.motion == MotionMode::Relative || n == 0 ? 0 : set[0];
  auto at = [&](std::ptrdiff_t j) {
    if (j < 0) return before;
    return set[std::min(static_cast<std::size_t>(j), n - 1)];
  };

  // The speed of each point's move.
  Runs speeds(LimitKind::Speed, setup.maxSpeed.value_or(kNoLimit), data, report);
  const std::size_t first = setup.motion == MotionMode::Relative ? 0 : 1;
  for (std::size_t i = first; i < n; ++i) {
    const auto j = static_cast<std::ptrdiff_t>(i);
    const double speed = (at(j) - at(j - 1)) / period;
    Track(report.speed, speed, i, data);
    speeds.Add(i, speed);
  }
  speeds.Close();

  // The change of speed as point i is applied, over `span` points either side; i = n is the
  // stop after the last point.
  const std::ptrdiff_t span = report.accelerationSpan = AccelerationSpan(setup);
  const double spanMs = static_cast<double>(span) * period;
  Runs accelerations(LimitKind::Acceleration, setup.maxAccel.value_or(kNoLimit), data, report);
  Runs stop(LimitKind::Stopping, setup.maxAccel.value_or(kNoLimit), data, report);
  for (std::size_t i = 0; n > 0 && i <= n; ++i) {
    const auto j = static_cast<std::ptrdiff_t>(i);
    const double acceleration =
        (at(j + span - 1) - 2 * at(j - 1) + at(j - 1 - span)) / (spanMs * spanMs);
    const std::size_t point = std::min(i, n - 1);
    Track(report.acceleration, acceleration, point, data);
    (i < n ? accelerations : stop).Add(point, acceleration);
  }
  accelerations.Close();
  stop.Close();

  Runs column(LimitKind::SpeedColumn, setup.maxSpeed.value_or(kNoLimit), data, report);
  Runs speedRange(LimitKind::SpeedRange, kShortWriteMax, data, report);
  Runs positionRange(LimitKind::PositionRange, kShortWriteMax, data, report);
  for (std::size_t i = 0; i < n; ++i) {
    const double speed = data.speeds[i];
    Track(report.speedColumn, speed, i, data);
    column.Add(i, speed);
    // -32768 fits although its magnitude is above the bound.
    if (data.speeds[i] != kShortWriteMin) speedRange.Add(i, speed);
    if (setup.write == QueueWrite::Short7A && data.positions[i] != kShortWriteMin) {
      positionRange.Add(i, data.positions[i]);
    }
  }
  column.Close();
  speedRange.Close();
  positionRange.Close();

  std::stable_sort(report.violations.begin(), report.violations.end(),
                   [](const LimitViolation& a, const LimitViolation& b) {
                     if ((a.kind == LimitKind::Period) != (b.kind == LimitKind::Period))
                       return a.kind == LimitKind::Period;
                     return a.firstPoint < b.firstPoint;
                   });
  return report;
}

}  // namespace qlx::analysis
