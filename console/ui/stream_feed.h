// The one streaming controller of the windows (main, axis network, 2D, 3D): the streaming flag,
// each axis's trajectory and feed state, and the feed ticks, which run on the link thread. A
// window's timers call tick(); results come back as fed(), and a stream the link cannot
// continue safely turns itself off with stopped().
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "console/run/queue_feeder.h"
#include "console/run/speed_position_file.h"
#include "console/ui/console_session.h"

namespace qlx::ui {

// Points one fast-feed tick may send when several axes share the line, so none waits long for
// its turn (the link thread takes the axes' ticks in the order they come).
inline constexpr int kSharedFeedBatch = 32;

class StreamFeed : public QObject {
  Q_OBJECT
 public:
  // `name` keeps the link-thread keys of different windows apart.
  StreamFeed(ConsoleSession& session, const QString& name, int axes, QObject* parent = nullptr);

  bool Streaming() const { return streaming_; }
  void SetStreaming(bool on);
  // Flips the flag; returns the new state.
  bool Toggle();

  // The trajectory of an axis (copied; a tick in progress keeps the one it started with).
  void SetData(int axis, const SpeedPositionData& data);
  const SpeedPositionData& Data(int axis) const { return *axes_.at(axis).data; }
  const FeederState& State(int axis) const { return axes_.at(axis).state; }
  // Most points one fast-feed tick of `axis` sends (0: as many as fit), from its next tick on.
  void SetBatchLimit(int axis, int points);

  // One feed tick of `axis` for the drive at `station`, first probing `probeStation` when given
  // (the written ticks of the axes windows start with a probe). Skipped, without any exchange,
  // while the axis's previous tick runs or when its queue cannot have room yet. True when
  // queued.
  bool Tick(int axis, std::uint8_t station, std::optional<std::uint8_t> probeStation = {});
  // A tick of `axis` was posted and its result has not come back: until it has, State(axis) may
  // be behind the drive's queue.
  bool TickPending(int axis) const;

 signals:
  void fed(int axis, const qlx::FeedStepResult& result);
  // The stream was turned off by the link: it cannot tell whether a point arrived, or the port
  // failed. `reason` is the window's text for it.
  void stopped(int axis, const QString& reason);

 private:
  struct Axis {
    std::shared_ptr<const SpeedPositionData> data;
    FeederState state;
    bool inFlight = false;  // a tick was posted and its result is not back yet
  };

  QString TickKey(int axis) const;

  ConsoleSession& session_;
  QString name_;
  std::vector<Axis> axes_;
  std::vector<int> limits_;  // each axis's batch limit; a tick's copy of the state does not keep it
  bool streaming_ = false;
};

// Cell texts of a feed result, for the windows that show them.
struct FeedCellTexts {
  std::optional<QString> status;
  std::optional<QString> waiting;
  std::optional<QString> sentPosition;
  std::optional<QString> sentSpeed;
};
FeedCellTexts FeedCells(const FeedStepResult& result);

// Status-bar text of a stream the link stopped.
QString FeedStopText(const FeedStepResult& result);

}  // namespace qlx::ui
