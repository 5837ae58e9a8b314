// Turns the readings of a flash run (console/run/flash_run.h) into readings of the analysis. The
// drive does not tell which flash point it plays: each reading is placed by the time since the
// start (a point a period times the flash interval, the first one period after the start), and
// then by the set position read with it: the point near that time whose commanded position the
// set position shows. Readings whose set position matches no point near their time keep the
// point of their time, and are counted.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/analysis/trace_collector.h"
#include "console/run/flash_run.h"
#include "console/run/speed_position_file.h"

namespace qlx::analysis {

class FlashTraceCollector : public FlashRunTracer {
 public:
  using Clock = std::chrono::steady_clock;

  // The drive counts as settled after the last point once every reading of the last ten points'
  // time is within `settleBand` pulses of it (1 when not given). Throws std::invalid_argument for
  // a file without points.
  explicit FlashTraceCollector(SpeedPositionData data,
                               std::optional<double> settleBand = std::nullopt);

  void Begin(const FlashRunSetup& setup, Clock::time_point startedAt) override;
  void Take(const FlashReading& reading) override;
  bool Settled(std::uint64_t played) override;
  void Stopped(Clock::time_point at) override;

  bool Begun() const { return begun_; }
  // Readings placed by their time alone: their set position matched no point near it.
  std::uint64_t PlacedByTime() const { return placedByTime_; }

  // The trajectory of the `played` points and the readings of it (time from the start).
  CollectedTrace Result(std::uint64_t played) const;

 private:
  StreamSetup Setup(std::size_t points) const;
  double Commanded(std::int64_t point) const;

  SpeedPositionData data_;
  double settleBand_;
  bool begun_ = false;
  FlashRunSetup setup_;
  Clock::time_point start_{};
  double pointS_ = 0;  // seconds a flash point is held
  StreamedTrajectory endless_;
  std::vector<TraceSample> samples_;
  std::optional<double> stoppedS_;
  std::uint64_t placedByTime_ = 0;
};

}  // namespace qlx::analysis
