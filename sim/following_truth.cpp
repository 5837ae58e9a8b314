/*
 * Accumulates the exact following error per period. Begin closes any open period and opens a new
 * one, the Add*Step calls integrate each motion step into the open period, and End folds it into
 * running totals. Finished periods are also kept in two buffers: the first keep_ and a rolling
 * window of the last keep_. Summary and Kept include the still-open period without closing it.
 */
#include "sim/following_truth.h"

#include <cmath>

namespace qlx::sim {

void FollowingTruth::Begin(TimePoint at, std::uint64_t point, double error) {
  // Closing first keeps periods from overlapping when a new point arrives.
  End();
  Running running;
  running.period.start = at;
  running.period.point = point;
  running.period.startError = error;
  running.period.endError = error;
  running.period.peak = error;
  running.period.peakAt = at;
  open_ = running;
}

void FollowingTruth::End() {
  if (!open_) return;
  const PeriodError period = Finished(*open_);
  open_.reset();
  closed_.Fold(period);
  Keep(period);
}

void FollowingTruth::AddLagStep(double error0, double dtMs, double lagMs, TimePoint end) {
  if (!open_ || dtMs <= 0) return;
  // Example: error0 = 10 and dt = lag = 20 give keep = e^-1 ≈ 0.368, an integral of about 126.4
  // and an end error of about 3.68.
  const double keep = std::exp(-dtMs / lagMs);
  // The integrals of e0 * exp(-t / lag) and of its square from 0 to dt.
  const double integral = error0 * lagMs * (1 - keep);
  const double integralSquare = error0 * error0 * lagMs / 2 * (1 - keep * keep);
  Step(integral, integralSquare, error0 * keep, dtMs, end);
}

void FollowingTruth::AddLinearStep(double error0, double error1, double dtMs, TimePoint end) {
  if (!open_ || dtMs <= 0) return;
  // The trapezoid, and the exact integral of a straight line's square: error0 = 0 and error1 = 6
  // over 3 ms give 9 and 36.
  const double integral = (error0 + error1) / 2 * dtMs;
  const double integralSquare = (error0 * error0 + error0 * error1 + error1 * error1) / 3 * dtMs;
  Step(integral, integralSquare, error1, dtMs, end);
}

void FollowingTruth::Step(double integral, double integralSquare, double endError, double dtMs,
                          TimePoint end) {
  Running& running = *open_;
  running.integral += integral;
  running.integralSquare += integralSquare;
  running.period.ms += dtMs;
  running.period.endError = endError;
  // Within a step the error moves monotonically, so its extremes lie at the steps' ends.
  if (std::abs(endError) > std::abs(running.period.peak)) {
    running.period.peak = endError;
    running.period.peakAt = end;
  }
}

PeriodError FollowingTruth::Finished(const Running& running) {
  PeriodError period = running.period;
  // A period with no steps has no length to average over, so its start error stands for the mean
  // and the square.
  if (period.ms > 0) {
    period.mean = running.integral / period.ms;
    period.meanSquare = running.integralSquare / period.ms;
  } else {
    period.mean = period.startError;
    period.meanSquare = period.startError * period.startError;
  }
  return period;
}

void FollowingTruth::Totals::Fold(const PeriodError& period) {
  ++periods;
  totalMs += period.ms;
  integral += period.mean * period.ms;
  integralSquare += period.meanSquare * period.ms;
  // maxAbs starts at -1, so the first period sets the maximum even when its peak is 0.
  if (std::abs(period.peak) > maxAbs) {
    maxAbs = std::abs(period.peak);
    maxAt = period.peakAt;
    maxPoint = period.point;
  }
}

void FollowingTruth::Keep(const PeriodError& period) {
  // Once first_ is full, later periods go to last_, which drops its oldest beyond keep_. Periods
  // dropped this way are lost from Kept.
  if (first_.size() < keep_) {
    first_.push_back(period);
    return;
  }
  last_.push_back(period);
  if (last_.size() > keep_) last_.pop_front();
}

FollowingSummary FollowingTruth::Summary() const {
  // Works on a copy so the open period counts here without being folded into closed_.
  Totals all = closed_;
  if (open_) all.Fold(Finished(*open_));
  FollowingSummary summary;
  summary.periods = all.periods;
  summary.totalMs = all.totalMs;
  if (all.periods == 0) return summary;
  summary.maxAbs = all.maxAbs;
  summary.maxAt = all.maxAt;
  summary.maxPoint = all.maxPoint;
  if (all.totalMs > 0) {
    summary.mean = all.integral / all.totalMs;
    summary.rms = std::sqrt(all.integralSquare / all.totalMs);
  }
  return summary;
}

std::vector<PeriodError> FollowingTruth::Kept() const {
  std::vector<PeriodError> periods = first_;
  periods.insert(periods.end(), last_.begin(), last_.end());
  if (open_) periods.push_back(Finished(*open_));
  return periods;
}

// The two sides are equal only while nothing has been dropped from last_.
bool FollowingTruth::Complete() const { return closed_.periods == first_.size() + last_.size(); }

}  // namespace qlx::sim
