// Did the drive follow? The following error (commanded minus actual position) at each reading
// of a run, and what it adds up to: its largest magnitude and where, RMS, mean, the share of
// the time it spent above a threshold and how long the drive took to settle after the last
// point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/analysis/streamed_trajectory.h"
#include "console/analysis/trace_sample.h"

namespace qlx::analysis {

struct FollowingSample {
  double timeS = 0;
  std::int64_t point = 0;
  double commanded = 0;
  double actual = 0;
  double error = 0;  // commanded - actual, pulses
};

struct FollowingReport {
  std::size_t readings = 0;  // readings taken while a point was executed (until the run's end)
  double spanS = 0;          // from the first of them to the last
  double maxAbs = 0;         // largest |error|
  double maxError = 0;       // the error there, with its sign
  RunPlace maxAt;
  // Time-weighted: each reading stands for the time around it (TimeWeights).
  double rms = 0;
  double mean = 0;
  std::optional<double> threshold;  // pulses
  double shareAbove = 0;            // of the time, 0..1, with a threshold
  bool lastPointReached = false;    // a reading saw the last streamed point executed
  // With a threshold, once the last point was reached: from the first reading at the last
  // point until |error| fell below the threshold for good (interpolated between the readings
  // either side). Empty when it was not below it by the last reading.
  std::optional<double> settlingS;
};

// The readings taken while a point was executed, each with its commanded position and error.
// Throws std::out_of_range for a reading naming a point that was not streamed, and
// std::invalid_argument when the readings are not in time order or hold no number (NaN).
std::vector<FollowingSample> FollowingErrors(const StreamedTrajectory& trajectory,
                                             const std::vector<TraceSample>& trace);

// The time a run's points were executed, when known: from the first point's start to the stop
// of the motion. The first and the last reading in it stand for the time to its ends as well,
// and readings after its end count for the settling only.
struct RunSpan {
  std::optional<double> startS;
  std::optional<double> endS;
};

// `threshold`, when given, is above 0.
FollowingReport AnalyseFollowing(const StreamedTrajectory& trajectory,
                                 const std::vector<FollowingSample>& samples,
                                 std::optional<double> threshold = std::nullopt,
                                 const RunSpan& span = {});

}  // namespace qlx::analysis
