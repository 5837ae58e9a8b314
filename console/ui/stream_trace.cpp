#include "console/ui/stream_trace.h"

#include <QTimer>

#include <algorithm>
#include <stdexcept>

#include "common/protocol/drive_protocol.h"

namespace qlx::ui {

namespace {

using Clock = std::chrono::steady_clock;

// How often the trace looks whether the line has room for readings.
constexpr int kTickMs = 2;
// A job of readings keeps the link thread at most this long, so the windows' other work waits
// no longer than a feed burst.
constexpr auto kLongestJob = std::chrono::milliseconds(10);
// After streaming stopped: the queue's time and this much for the drive to settle.
constexpr auto kSettleTime = std::chrono::seconds(2);

// What the begin job reads of one drive.
struct DriveAtStart {
  bool answered = false;
  analysis::StreamSetup setup;
  TraceStart start;
};

DriveAtStart ReadDriveAtStart(DriveLink& link, std::uint8_t station, int queueWriteMode) {
  DriveAtStart out;
  const auto motion = link.ReadPair(station, reg::kMotionMode, reg::kMotionMode);
  if (!motion) return out;
  const auto period = link.ReadPair(station, reg::kQlxPeriod, reg::kQlxPeriod);
  if (!period) return out;
  const auto ends = link.ReadPair(station, reg::kQueueHead, reg::kQueueTail);
  if (!ends || ends->first >= kQueueSlots || ends->second >= kQueueSlots) return out;
  out.start = {Clock::now(), ends->first, QueuedPoints(ends->first, ends->second)};
  out.setup.motion =
      motion->first == 0 ? analysis::MotionMode::Relative : analysis::MotionMode::Absolute;
  out.setup.write =
      queueWriteMode == 2 ? analysis::QueueWrite::Long7C7D : analysis::QueueWrite::Short7A;
  // A drive takes a period of 0 as its shortest.
  out.setup.periodMs = std::max<int>(1, period->first);
  out.answered = true;
  return out;
}

}  // namespace

struct StreamTrace::Axis {
  TracedAxis drive;
  std::unique_ptr<analysis::TraceCollector> collector;
  // Used on the link thread only; its cost comes back with each job.
  std::shared_ptr<TraceReader> reader = std::make_shared<TraceReader>();
  Clock::duration cost = std::chrono::milliseconds(4);
  TraceQuantity next = TraceQuantity::SetPosition;
  std::uint64_t sent = 0;
  Clock::time_point lastReading{};
  int batchLimit = 0;  // the feed's own, given back at the end
};

StreamTrace::StreamTrace(ConsoleSession& session, StreamFeed& feed, const QString& name,
                         QObject* parent)
    : QObject(parent), session_(session), feed_(feed), name_(name) {
  timer_ = new QTimer(this);
  timer_->setInterval(kTickMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &StreamTrace::Tick);
  // A tick under way when streaming stopped still counts: its points reach the drive.
  connect(&feed_, &StreamFeed::fed, this, [this](int axis, const FeedStepResult& result) {
    if (phase_ == Phase::Idle) return;
    for (auto& a : axes_) {
      if (a->drive.axis == axis) a->sent += static_cast<std::uint64_t>(result.pointsSent);
    }
  });
}

StreamTrace::~StreamTrace() = default;

void StreamTrace::Begin(const std::vector<TracedAxis>& drives,
                        std::optional<std::uint8_t> probeStation) {
  Abandon();
  for (const TracedAxis& drive : drives) {
    auto axis = std::make_unique<Axis>();
    axis->drive = drive;
    axis->batchLimit = feed_.State(drive.axis).batchLimit;
    axes_.push_back(std::move(axis));
  }
  phase_ = Phase::Starting;
  const std::uint64_t generation = ++generation_;
  auto read = std::make_shared<std::vector<DriveAtStart>>();
  std::vector<std::uint8_t> stations;
  for (const TracedAxis& drive : drives) stations.push_back(drive.station);
  // Queued now, ahead of the feed's first tick: the queue as it stands before this stream.
  session_.Call(
      this, QString(),
      [read, stations, probeStation](DriveLink& link, const SessionSettings& settings) {
        if (probeStation && !link.ProbeStation(*probeStation)) return;
        for (const std::uint8_t station : stations) {
          read->push_back(ReadDriveAtStart(link, station, settings.queueWriteMode));
        }
      },
      [this, read, generation] {
        if (generation != generation_ || phase_ == Phase::Idle) return;
        for (std::size_t i = 0; i < axes_.size() && i < read->size(); ++i) {
          const DriveAtStart& at = (*read)[i];
          if (!at.answered) continue;
          Axis& axis = *axes_[i];
          try {
            axis.collector =
                std::make_unique<analysis::TraceCollector>(feed_.Data(axis.drive.axis), at.setup);
          } catch (const std::invalid_argument&) {
            continue;  // no points to trace
          }
          axis.collector->Begin(at.start);
          axis.lastReading = at.start.at;
        }
        const bool any = std::any_of(axes_.begin(), axes_.end(),
                                     [](const auto& axis) { return axis->collector != nullptr; });
        // No drive answered: nothing to trace.
        if (!any) {
          Abandon();
          return;
        }
        if (phase_ == Phase::Starting) phase_ = Phase::Tracing;
        timer_->start();
      });
}

void StreamTrace::End() {
  if (phase_ == Phase::Idle) return;
  Clock::duration queueTime{};
  for (auto& axis : axes_) {
    feed_.SetBatchLimit(axis->drive.axis, axis->batchLimit);
    queueTime = std::max(queueTime, FeedPeriod(feed_.State(axis->drive.axis)) * kQueueSlots);
  }
  endBy_ = Clock::now() + queueTime + kSettleTime;
  phase_ = Phase::Ending;
}

void StreamTrace::Abandon() {
  timer_->stop();
  for (auto& axis : axes_) feed_.SetBatchLimit(axis->drive.axis, axis->batchLimit);
  axes_.clear();
  rounds_.clear();
  phase_ = Phase::Idle;
  ++generation_;
}

void StreamTrace::Tick() {
  if (phase_ != Phase::Tracing && phase_ != Phase::Ending) return;
  const Clock::time_point now = Clock::now();
  if (phase_ == Phase::Ending && now > endBy_) {
    Finish();
    return;
  }
  const QString key = name_ + QStringLiteral(".trace");
  if (session_.Thread().Pending(key)) return;
  // Work that waits for the feed's spare time (a monitor read) goes ahead of further readings:
  // the trace fills what is left of the line. Its readings stay in the order of the feed's
  // ticks, since a reading carries the queue's tail as the ticks before it left it.
  if (session_.Thread().Waiting(LineTurn::AfterFeed)) return;
  const FeedMode mode = session_.Settings().feed;
  const int exchangesPerPoint = session_.Settings().queueWriteMode == 2 ? 2 : 1;
  // The traced drives' feeds share the line: readings go between their bursts only while all
  // of them together need at most half of it. Short bursts cost a look at the queue each, which
  // a line that several drives fill cannot spare.
  double feedsShare = 0;
  for (const auto& axis : axes_) {
    if (!axis->collector) continue;
    feedsShare += FeedLineShare(feed_.State(axis->drive.axis), exchangesPerPoint, axis->cost);
  }
  const bool feedsLeaveRoom = feedsShare <= 0.5;
  bool overdue = false, fits = true, between = feedsLeaveRoom;
  Clock::duration cost{};
  Clock::time_point lineNeeded = now + kLongestJob;
  for (auto& axis : axes_) {
    if (!axis->collector) continue;
    const FeederState& state = feed_.State(axis->drive.axis);
    cost += axis->cost;
    overdue = overdue || ReadingOverdue(state, axis->lastReading, now);
    if (phase_ == Phase::Tracing) {
      // Short bursts while the queue holds plenty, so that readings come between them.
      const bool plenty = QueueReserve(state, now) >= kTraceReserve && feedsLeaveRoom;
      const int limit =
          axis->batchLimit > 0 ? std::min(axis->batchLimit, kTraceBatch) : kTraceBatch;
      feed_.SetBatchLimit(axis->drive.axis, plenty ? limit : axis->batchLimit);
      between = between && ReserveAllowsReading(state, exchangesPerPoint, axis->cost, now);
      if (state.streaming) lineNeeded = std::min(lineNeeded, state.nextCheck);
    }
    if (phase_ == Phase::Tracing) fits = fits && ReadingFitsFeed(mode, state, axis->cost, now);
  }
  if (cost == Clock::duration{}) return;
  if (!overdue && !fits && !between) return;
  // Rounds until the feed needs the line; one round when it goes between two bursts.
  const Clock::time_point until = fits ? lineNeeded : now;

  struct Job {
    std::uint8_t station = 0;
    TraceQuantity quantity = TraceQuantity::ActualPosition;
    std::shared_ptr<TraceReader> reader;
    std::optional<int> tail;  // where the host's writes put the queue's tail, when it knows
    std::uint64_t written = 0;
  };
  std::vector<Job> jobs;
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    Axis& axis = *axes_[i];
    if (!axis.collector) continue;
    Job job{axis.drive.station, axis.next, axis.reader, std::nullopt, axis.sent};
    // With no tick of the feed under way, its state is the drive's queue as the host made it;
    // the ticks queued after this job run after it.
    const FeederState& state = feed_.State(axis.drive.axis);
    if (!feed_.TickPending(axis.drive.axis) && state.track.tail && !state.track.doubt) {
      job.tail = state.track.tail;
    }
    jobs.push_back(job);
    indices.push_back(i);
  }
  using Round = std::vector<std::optional<TraceReading>>;
  auto rounds = std::make_shared<std::vector<Round>>();
  auto costs = std::make_shared<std::vector<Clock::duration>>();
  const std::uint64_t generation = generation_;
  LinkThread* thread = &session_.Thread();
  session_.Call(
      this, key,
      [jobs, until, cost, rounds, costs, thread](DriveLink& link, const SessionSettings&) {
        do {
          Round round;
          for (std::size_t i = 0; i < jobs.size(); ++i) {
            // The set position is taken once a job; the rounds after it read the position.
            const TraceQuantity quantity =
                rounds->empty() ? jobs[i].quantity : TraceQuantity::ActualPosition;
            auto reading = jobs[i].reader->Read(link, jobs[i].station, quantity);
            if (reading && jobs[i].tail) {
              reading->tail = jobs[i].tail;
              reading->written = jobs[i].written;
            }
            round.push_back(reading);
          }
          rounds->push_back(std::move(round));
          if (link.PortLost() || link.CancelRequested()) break;
          // A monitor read asked meanwhile goes first; the trace's next tick reads on.
        } while (Clock::now() + cost <= until && !thread->Waiting(LineTurn::AfterFeed));
        for (const Job& job : jobs) costs->push_back(job.reader->Cost());
      },
      [this, rounds, costs, indices, generation] {
        if (generation != generation_) return;
        for (std::size_t i = 0; i < indices.size() && i < costs->size(); ++i) {
          axes_[indices[i]]->cost = (*costs)[i];
        }
        for (const Round& round : *rounds) {
          Round byAxis(axes_.size());
          for (std::size_t i = 0; i < indices.size() && i < round.size(); ++i) {
            byAxis[indices[i]] = round[i];
          }
          TakeRound(byAxis);
        }
        if (phase_ != Phase::Ending) return;
        const bool settled = std::all_of(axes_.begin(), axes_.end(), [](const auto& axis) {
          return !axis->collector || !axis->collector->Begun() ||
                 axis->collector->Settled(axis->sent);
        });
        if (settled) Finish();
      });
}

void StreamTrace::TakeRound(const std::vector<std::optional<TraceReading>>& readings) {
  analysis::ContourSample together;
  bool whole = true;
  std::optional<double> firstTime;
  std::int64_t firstPoint = -1;
  for (std::size_t i = 0; i < axes_.size() && i < readings.size(); ++i) {
    Axis& axis = *axes_[i];
    if (!axis.collector) continue;
    const std::optional<TraceReading>& reading = readings[i];
    if (!reading) {
      whole = false;
      continue;
    }
    axis.lastReading = reading->takenAt;
    axis.next = axis.collector->Take(*reading);
    if (reading->quantity != TraceQuantity::ActualPosition || i >= 3) {
      whole = false;
      continue;
    }
    const double at =
        std::chrono::duration<double>(reading->takenAt - axis.collector->StartTime()).count();
    together.actual[i] = static_cast<double>(reading->position);
    if (!firstTime) {
      firstTime = at;
      const auto& samples = axis.collector->Samples();
      firstPoint = samples.empty() ? -1 : samples.back().point;
    }
  }
  if (!whole || !firstTime || axes_.size() < 2) return;
  together.timeS = *firstTime;
  together.point = firstPoint;
  rounds_.push_back(together);
}

void StreamTrace::Finish() {
  timer_->stop();
  auto run = std::make_shared<TracedRun>();
  for (auto& axis : axes_) {
    feed_.SetBatchLimit(axis->drive.axis, axis->batchLimit);
    if (!axis->collector || !axis->collector->Begun()) continue;
    try {
      TracedAxisRun done{axis->drive, axis->collector->Result(axis->sent), {}};
      done.gap = axis->collector->Gap();
      run->axes.push_back(std::move(done));
    } catch (const std::logic_error&) {
      // Where relative points start from was never seen: nothing to compare with.
    }
  }
  run->rounds = std::move(rounds_);
  axes_.clear();
  rounds_.clear();
  phase_ = Phase::Idle;
  ++generation_;
  emit finished(run);
}

}  // namespace qlx::ui
