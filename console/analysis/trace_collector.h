// Turns a run's trace readings (console/run/run_trace.h) into the readings of a run analysis:
// each actual position with the streamed point the drive was executing, counted from the queue
// head across the ring's wraps (QueueHeadCounter). In relative motion a set position read with
// the head tells where the points start from: the set position less the increments of the
// points executed by then.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/analysis/following_analysis.h"
#include "console/analysis/queue_head_counter.h"
#include "console/analysis/streamed_trajectory.h"
#include "console/analysis/trace_sample.h"
#include "console/run/run_trace.h"
#include "console/run/speed_position_file.h"

namespace qlx::analysis {

// A run's trajectory as the drive executed it, and the readings of it.
struct CollectedTrace {
  StreamedTrajectory trajectory;
  std::vector<TraceSample> samples;  // time from the start of the trace
  // From when the first point started (between the readings either side of it) to when the run
  // stopped the motion, in the same time; later readings show only the settling.
  RunSpan span;
};

class TraceCollector : public RunTracer {
 public:
  using Clock = std::chrono::steady_clock;

  // `setup.origin` and `setup.points` are found from the run; `setup.periodMs` must be the
  // drive's. The drive counts as settled after the last point once every reading of the last
  // ten periods is within `settleBand` pulses of it (1 when not given). Throws
  // std::invalid_argument for a file without points or a period not above 0.
  TraceCollector(SpeedPositionData data, const StreamSetup& setup,
                 std::optional<double> settleBand = std::nullopt);

  void Begin(const TraceStart& start) override;
  TraceQuantity Take(const TraceReading& reading) override;
  bool Settled(std::uint64_t sent) override;
  void Stopped(Clock::time_point at) override;

  bool Begun() const override { return begun_; }
  Clock::time_point StartTime() const { return start_; }
  // The position readings so far (times from the start of the trace).
  const std::vector<TraceSample>& Samples() const { return samples_; }
  // Every reading taken, of either quantity.
  std::uint64_t Readings() const { return readings_; }
  // Where relative points start from is known (always in absolute motion).
  bool OriginKnown() const { return origin_.has_value(); }
  // Why readings were left out, when some were: the head went unread too long to be counted
  // (and no later reading came with the queue's tail to count it again), or a reading named a
  // point that was never sent.
  const std::optional<std::string>& Gap() const { return gap_; }

  // The trajectory of the `sent` points the run streamed and the readings of it. Throws
  // std::logic_error when the origin of relative points was never found.
  CollectedTrace Result(std::uint64_t sent);

 private:
  double Commanded(std::int64_t point) const;

  SpeedPositionData data_;
  StreamSetup setup_;
  double settleBand_;
  StreamedTrajectory fromZero_;  // relative points added up from 0, without end
  QueueHeadCounter counter_;
  int pointsAhead_ = 0;
  std::int64_t recounted_ = 0;  // points taken before counter_ was started afresh
  bool begun_ = false;
  bool counting_ = true;
  Clock::time_point start_{};
  Clock::time_point lastHeadAt_{};
  std::optional<double> origin_;
  std::optional<double> stoppedS_;
  std::optional<double> firstPointS_;  // when the first point started, as the readings tell
  std::optional<double> lastBeforeS_;  // the last reading before any point was executed
  std::vector<TraceSample> samples_;
  std::uint64_t readings_ = 0;
  std::optional<std::string> gap_;
};

}  // namespace qlx::analysis
