#include "console/analysis/flash_trace_collector.h"

#include <cmath>
#include <stdexcept>

namespace qlx::analysis {
namespace {

// Points either side of a reading's time its set position is looked for at.
constexpr std::int64_t kSearch = 2;
// Points at the last one that must all be within the band for the drive to be settled.
constexpr double kSettlePoints = 10;
// A trajectory of this many points stands for one without end while the run goes on.
constexpr std::size_t kEndless = std::size_t{1} << 40;

}  // namespace

FlashTraceCollector::FlashTraceCollector(SpeedPositionData data, std::optional<double> settleBand)
    : data_(std::move(data)), settleBand_(settleBand.value_or(1.0)) {
  if (data_.positions.empty()) throw std::invalid_argument("the trajectory has no points");
}

StreamSetup FlashTraceCollector::Setup(std::size_t points) const {
  StreamSetup setup;
  setup.motion = setup_.relative ? MotionMode::Relative : MotionMode::Absolute;
  // The flash keeps 16 bits of each position, as a 0x7A request carries them.
  setup.write = QueueWrite::Short7A;
  setup.origin = static_cast<double>(setup_.setBefore);
  setup.points = points;
  setup.periodMs = static_cast<double>(setup_.periodMs) * setup_.interval;
  return setup;
}

void FlashTraceCollector::Begin(const FlashRunSetup& setup, Clock::time_point startedAt) {
  setup_ = setup;
  start_ = startedAt;
  pointS_ = static_cast<double>(setup.periodMs) * setup.interval / 1000;
  endless_ = StreamedTrajectory::FromFile(data_, Setup(kEndless));
  begun_ = true;
}

double FlashTraceCollector::Commanded(std::int64_t point) const {
  if (point < 0) return static_cast<double>(setup_.setBefore);
  return endless_.Commanded(static_cast<std::size_t>(point));
}

void FlashTraceCollector::Take(const FlashReading& reading) {
  if (!begun_) return;
  const double at = std::chrono::duration<double>(reading.takenAt - start_).count();
  // The first point is applied one point's time after the start.
  const auto byTime = static_cast<std::int64_t>(std::floor(at / pointS_)) - 1;
  std::int64_t point = byTime;
  bool matched = false;
  for (std::int64_t d = 0; d <= kSearch && !matched; ++d) {
    for (const std::int64_t k : {byTime - d, byTime + d}) {
      if (k < -1 || Commanded(k) != static_cast<double>(reading.setPosition)) continue;
      point = k;
      matched = true;
      break;
    }
  }
  // After the stop the drive holds its last point, whatever the time says.
  if (!matched && !stoppedS_) ++placedByTime_;
  samples_.push_back(
      {at, static_cast<double>(reading.actualPosition), std::max<std::int64_t>(-1, point)});
}

bool FlashTraceCollector::Settled(std::uint64_t played) {
  if (!begun_ || played == 0 || samples_.empty()) return false;
  const auto last = static_cast<std::int64_t>(played) - 1;
  const double target = Commanded(last);
  const double end = samples_.back().timeS;
  for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
    if (it->point < last || std::abs(target - it->actual) > settleBand_) return false;
    if (end - it->timeS >= kSettlePoints * pointS_ - 1e-6) return true;
  }
  return false;
}

void FlashTraceCollector::Stopped(Clock::time_point at) {
  if (begun_) stoppedS_ = std::chrono::duration<double>(at - start_).count();
}

CollectedTrace FlashTraceCollector::Result(std::uint64_t played) const {
  CollectedTrace result{
      StreamedTrajectory::FromFile(data_, Setup(played)), {}, {pointS_, stoppedS_}};
  const auto last = static_cast<std::int64_t>(played) - 1;
  for (TraceSample sample : samples_) {
    // After the run the drive holds its last point.
    if (sample.point > last) sample.point = last;
    result.samples.push_back(sample);
  }
  return result;
}

}  // namespace qlx::analysis
