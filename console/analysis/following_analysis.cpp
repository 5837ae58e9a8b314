/*
 * Computes the following error of each reading and sums it up. FollowingErrors pairs each reading
 * that names a point with the trajectory's commanded position there, skipping readings without a
 * point. AnalyseFollowing counts the readings up to the span's end and passes them to AddUpRun for
 * the mean, RMS, share above the threshold and worst error. It then finds the first reading at the
 * trajectory's last point and lets Settling measure from there over all later readings, including
 * those after the span's end.
 */
#include "console/analysis/following_analysis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "console/analysis/time_weights.h"

namespace qlx::analysis {
namespace {

// Seconds after the first reading at the last point until |error| stays below the threshold.
std::optional<double> Settling(const std::vector<FollowingSample>& samples, std::size_t first,
                               double threshold) {
  // samples.size() stands for "no reading at or above the threshold seen".
  std::size_t lastAbove = samples.size();
  for (std::size_t i = first; i < samples.size(); ++i) {
    if (std::abs(samples[i].error) >= threshold) lastAbove = i;
  }
  // If no reading from `first` on reaches the threshold, the drive settled at once.
  if (lastAbove == samples.size()) return 0.0;
  // The last reading is still at or above the threshold, so no reading shows that the error fell
  // below it.
  if (lastAbove + 1 == samples.size()) return std::nullopt;
  const FollowingSample& above = samples[lastAbove];
  const FollowingSample& below = samples[lastAbove + 1];
  const double from = std::abs(above.error);
  const double to = std::abs(below.error);
  // This interpolates |error| linearly between the two readings. Here from >= threshold > to, so
  // the divisor is positive. Example: from 5, to 1 and threshold 2 give (5-2)/(5-1)=0.75 of the
  // way between their times.
  const double share = (from - threshold) / (from - to);
  // The time is measured from the first reading at the last point, not from the run's start.
  return above.timeS + share * (below.timeS - above.timeS) - samples[first].timeS;
}

// The figures of the first `count` readings: largest error and where, time-weighted mean,
// RMS and share above the threshold.
void AddUpRun(const std::vector<FollowingSample>& samples, std::size_t count,
              std::optional<double> threshold, const RunSpan& span,
              const StreamedTrajectory& trajectory, FollowingReport& report) {
  // count is at least 1, because the caller only calls this when inRun > 0.
  report.spanS = samples[count - 1].timeS - samples.front().timeS;
  std::vector<double> times;
  times.reserve(count);
  for (std::size_t i = 0; i < count; ++i) times.push_back(samples[i].timeS);
  std::vector<double> weights = TimeWeights(times);
  // Readings of unequal spacing weigh as the time they stand for; the ends of the run too.
  if (report.spanS == 0) std::fill(weights.begin(), weights.end(), 0.0);
  // The span's ends extend the first and last weights by the time no reading covers; for example,
  // a start at 0.9 s with the first reading at 1.0 s adds 0.1 s.
  if (span.startS && *span.startS < times.front()) weights.front() += times.front() - *span.startS;
  if (span.endS && *span.endS > times.back()) weights.back() += *span.endS - times.back();
  // When every weight is 0 (a zero time span with no span ends beyond it), all readings count
  // equally, so total is never 0.
  if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0; })) {
    std::fill(weights.begin(), weights.end(), 1.0);
  }

  double total = 0, sum = 0, sumSquares = 0, above = 0;
  std::size_t worst = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double e = samples[i].error;
    total += weights[i];
    sum += weights[i] * e;
    sumSquares += weights[i] * e * e;
    // Strictly above: an error equal to the threshold is not counted here, although Settling
    // treats it as above.
    if (threshold && std::abs(e) > *threshold) above += weights[i];
    if (std::abs(e) > std::abs(samples[worst].error)) worst = i;
  }
  report.mean = sum / total;
  report.rms = std::sqrt(sumSquares / total);
  report.shareAbove = above / total;
  report.maxError = samples[worst].error;
  report.maxAbs = std::abs(report.maxError);
  // The point is never negative here, because FollowingErrors drops readings without one.
  report.maxAt = {samples[worst].timeS, samples[worst].point,
                  trajectory.FileLine(static_cast<std::size_t>(samples[worst].point))};
}

}  // namespace

std::vector<FollowingSample> FollowingErrors(const StreamedTrajectory& trajectory,
                                             const std::vector<TraceSample>& trace) {
  std::vector<FollowingSample> samples;
  samples.reserve(trace.size());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const TraceSample& reading = trace[i];
    if (!std::isfinite(reading.timeS) || !std::isfinite(reading.actual)) {
      throw std::invalid_argument("reading " + std::to_string(i) + " holds no number");
    }
    if (i > 0 && !(reading.timeS >= trace[i - 1].timeS)) {
      throw std::invalid_argument("the readings are not in the order they were taken");
    }
    // Readings without a known point are skipped after the checks, so the result can be shorter
    // than the trace.
    if (reading.point < 0) continue;
    const double commanded = trajectory.Commanded(static_cast<std::size_t>(reading.point));
    samples.push_back(
        {reading.timeS, reading.point, commanded, reading.actual, commanded - reading.actual});
  }
  return samples;
}

FollowingReport AnalyseFollowing(const StreamedTrajectory& trajectory,
                                 const std::vector<FollowingSample>& samples,
                                 std::optional<double> threshold, const RunSpan& span) {
  // Written as !(> 0) so that a NaN threshold is refused as well.
  if (threshold && !(*threshold > 0)) throw std::invalid_argument("the threshold must be above 0");
  FollowingReport report;
  report.threshold = threshold;
  std::size_t inRun = samples.size();
  // This relies on time order: counting stops at the first reading after endS, and a reading
  // exactly at endS still counts.
  if (span.endS) {
    inRun = 0;
    while (inRun < samples.size() && samples[inRun].timeS <= *span.endS) ++inRun;
  }
  report.readings = inRun;
  // readings can be 0 while samples are not empty (all of them after the end); settling is still
  // looked at below.
  if (samples.empty()) return report;
  if (inRun > 0) AddUpRun(samples, inRun, threshold, span, trajectory, report);

  const auto last = static_cast<std::int64_t>(trajectory.Size()) - 1;
  std::size_t first = 0;
  while (first < samples.size() && samples[first].point != last) ++first;
  report.lastPointReached = first < samples.size();
  // Settling sees every sample from `first` on, including those after the span's end.
  if (threshold && report.lastPointReached) report.settlingS = Settling(samples, first, *threshold);
  return report;
}

}  // namespace qlx::analysis
