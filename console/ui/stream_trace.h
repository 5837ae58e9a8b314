// The trace of a window's stream: readings of each streamed drive's position with its queue
// head (console/run/run_trace.h), taken on the link thread whenever the feed leaves the line free
// for one, from the start of streaming until every drive has run its last point and settled
// after streaming stopped. Then the run is handed over for its analysis.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/analysis/contour_analysis.h"
#include "console/analysis/trace_collector.h"
#include "console/ui/console_session.h"
#include "console/ui/stream_feed.h"

class QTimer;

namespace qlx::ui {

// One drive of a traced run.
struct TracedAxis {
  int axis = 0;  // the feed's axis index
  std::uint8_t station = 1;
};

// What a traced run gives its analysis, per drive.
struct TracedAxisRun {
  TracedAxis drive;
  analysis::CollectedTrace trace;
  std::optional<std::string> gap;  // why readings were left out, when some were
};

struct TracedRun {
  std::vector<TracedAxisRun> axes;
  // Readings of every drive taken one right after another (one round): their positions
  // together, for the contour error of a 2D or 3D run. Time and point of the first drive.
  std::vector<analysis::ContourSample> rounds;
};

class StreamTrace : public QObject {
  Q_OBJECT
 public:
  // `name` keeps the link-thread keys of different windows apart.
  StreamTrace(ConsoleSession& session, StreamFeed& feed, const QString& name,
              QObject* parent = nullptr);
  ~StreamTrace() override;

  // Streaming has just been turned on for these drives: where each queue stands and the drive's
  // setup are read first (ahead of the feed's first tick), then readings follow. With
  // `probeStation`, as the windows' feed ticks start with a probe, nothing is read unless that
  // station answers one.
  void Begin(const std::vector<TracedAxis>& axes,
             std::optional<std::uint8_t> probeStation = std::nullopt);
  // Streaming was turned off: readings go on until every drive has executed the last point it
  // was sent and settled there, or its queue's time and two seconds have passed.
  void End();
  // Drops the run without a result (the window closed, the link went away).
  void Abandon();

 signals:
  // The traced run is complete.
  void finished(std::shared_ptr<const qlx::ui::TracedRun> run);

 private:
  enum class Phase { Idle, Starting, Tracing, Ending };
  struct Axis;

  void Tick();
  void TakeRound(const std::vector<std::optional<TraceReading>>& readings);
  void Finish();

  ConsoleSession& session_;
  StreamFeed& feed_;
  QString name_;
  QTimer* timer_ = nullptr;
  Phase phase_ = Phase::Idle;
  std::vector<std::unique_ptr<Axis>> axes_;
  std::vector<analysis::ContourSample> rounds_;
  std::chrono::steady_clock::time_point endBy_{};
  std::uint64_t generation_ = 0;  // runs begun, so a late answer of an older run is dropped
};

}  // namespace qlx::ui
