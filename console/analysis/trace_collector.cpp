#include "console/analysis/trace_collector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "console/analysis/number_text.h"

namespace qlx::analysis {
namespace {

// The head moves at most one slot a period; read less often than this many periods apart it
// may have gone round the ring of 128 unseen.
constexpr double kCountablePeriods = 120;
// Periods at the last point that must all be within the band for the drive to be settled.
constexpr double kSettlePeriods = 10;
// A relative trajectory added up from 0 over this many points stands for one without end.
constexpr std::size_t kEndless = std::size_t{1} << 40;

StreamSetup FromZero(StreamSetup setup) {
  setup.origin = 0;
  setup.points = kEndless;
  return setup;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

TraceCollector::TraceCollector(SpeedPositionData data, const StreamSetup& setup,
                               std::optional<double> settleBand)
    : data_(std::move(data)),
      setup_(setup),
      settleBand_(settleBand.value_or(1.0)),
      fromZero_(StreamedTrajectory::FromFile(data_, FromZero(setup))) {
  if (!(setup.periodMs > 0)) throw std::invalid_argument("the QLX period must be above 0 ms");
  if (setup.motion == MotionMode::Absolute) origin_ = 0.0;
}

void TraceCollector::Begin(const TraceStart& start) {
  counter_ = QueueHeadCounter(start.head, start.pointsAhead);
  pointsAhead_ = start.pointsAhead;
  start_ = start.at;
  lastHeadAt_ = start.at;
  begun_ = true;
}

double TraceCollector::Commanded(std::int64_t point) const {
  if (point < 0) return *origin_;
  return *origin_ + fromZero_.Commanded(static_cast<std::size_t>(point));
}

TraceQuantity TraceCollector::Take(const TraceReading& reading) {
  ++readings_;
  if (!begun_) return TraceQuantity::ActualPosition;
  const double apart = Seconds(reading.takenAt - lastHeadAt_) * 1000 / setup_.periodMs;
  if (apart > kCountablePeriods && counting_) {
    counting_ = false;
    gap_ = "the queue head went unread for " + Decimal(Seconds(reading.takenAt - lastHeadAt_), 3) +
           " s at " + Decimal(Seconds(lastHeadAt_ - start_), 3) +
           " s, long enough to go round the queue unseen: the readings after it are left out";
  }
  lastHeadAt_ = reading.takenAt;
  if (!counting_) {
    // The tail the host's writes put the queue at tells how many points the drive took.
    if (!reading.tail || reading.head >= 128 || *reading.tail >= 128) {
      return TraceQuantity::ActualPosition;
    }
    const auto queued = static_cast<std::int64_t>((*reading.tail - reading.head + 128) % 128);
    const auto taken = static_cast<std::int64_t>(reading.written) - queued;
    if (taken < 0) return TraceQuantity::ActualPosition;
    counter_ = QueueHeadCounter(reading.head, 0);
    recounted_ = taken;
    counting_ = true;
    *gap_ += ", until the queue's tail told again how far the drive had got at " +
             Decimal(Seconds(reading.takenAt - start_), 3) + " s";
  }
  const std::int64_t point = recounted_ + counter_.Update(reading.head);
  const double at = Seconds(reading.takenAt - start_);
  if (point < 0) {
    lastBeforeS_ = at;
  } else if (!firstPointS_) {
    // Point `point` runs since at most `point` periods before this reading.
    const double period = setup_.periodMs / 1000;
    const double latest = at - static_cast<double>(point) * period;
    double earliest = latest - period;
    if (lastBeforeS_) earliest = std::max(earliest, *lastBeforeS_);
    firstPointS_ = (earliest + latest) / 2;
  }
  if (reading.quantity == TraceQuantity::SetPosition) {
    // Placed once the points of an earlier stream are done: the set position then is the
    // origin plus the increments of this stream's points executed so far.
    if (!origin_ && (pointsAhead_ == 0 || recounted_ + counter_.Consumed() > 0)) {
      origin_ = static_cast<double>(reading.position) -
                (point >= 0 ? fromZero_.Commanded(static_cast<std::size_t>(point)) : 0.0);
    }
  } else {
    samples_.push_back({at, static_cast<double>(reading.position), point});
  }
  return origin_ ? TraceQuantity::ActualPosition : TraceQuantity::SetPosition;
}

bool TraceCollector::Settled(std::uint64_t sent) {
  if (sent == 0 || !origin_ || samples_.empty() || !counting_) return false;
  const auto last = static_cast<std::int64_t>(sent) - 1;
  const double window = kSettlePeriods * setup_.periodMs / 1000;
  const double target = Commanded(last);
  const double end = samples_.back().timeS;
  for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
    if (it->point != last || std::abs(target - it->actual) > settleBand_) return false;
    // A microsecond short counts: the times are differences of doubles.
    if (end - it->timeS >= window - 1e-6) return true;
  }
  return false;
}

void TraceCollector::Stopped(Clock::time_point at) {
  if (begun_) stoppedS_ = Seconds(at - start_);
}

CollectedTrace TraceCollector::Result(std::uint64_t sent) {
  if (!origin_) {
    throw std::logic_error(
        "the set position the points start from was never read while the queue head showed "
        "where the stream stood");
  }
  StreamSetup setup = setup_;
  setup.origin = *origin_;
  setup.points = static_cast<std::size_t>(sent);
  CollectedTrace result{StreamedTrajectory::FromFile(data_, setup), {}, {firstPointS_, stoppedS_}};
  result.samples.reserve(samples_.size());
  for (const TraceSample& sample : samples_) {
    if (sample.point >= static_cast<std::int64_t>(sent)) {
      if (!gap_) {
        gap_ = "a reading at " + Decimal(sample.timeS, 3) + " s named point " +
               std::to_string(sample.point) + ", of " + std::to_string(sent) +
               " sent: the readings from there are left out";
      }
      break;
    }
    result.samples.push_back(sample);
  }
  return result;
}

}  // namespace qlx::analysis
