/*
 * Feeds point data to each axis's drive one paced step at a time on the link thread. Each axis
 * keeps its data, its FeederState and an inFlight flag; Tick copies them into a job posted through
 * the session's Call under a per-axis key, and the result callback writes the state back, keeping
 * the window's streaming flag and batch limit. It then emits fed and, when the port is lost or the
 * send can't be confirmed, stops streaming on every axis and emits stopped. A tick is refused
 * while its axis's previous one is still out.
 */
#include "console/ui/stream_feed.h"

#include "console/ui/qt_text.h"

namespace qlx::ui {

StreamFeed::StreamFeed(ConsoleSession& session, const QString& name, int axes, QObject* parent)
    : QObject(parent),
      session_(session),
      name_(name),
      axes_(static_cast<std::size_t>(axes)),
      limits_(static_cast<std::size_t>(axes), axes > 1 ? kSharedFeedBatch : 0) {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    // Empty data at the start, so a tick before any SetData has something to read.
    axes_[i].data = std::make_shared<const SpeedPositionData>();
    axes_[i].state.batchLimit = limits_[i];
  }
}

void StreamFeed::SetStreaming(bool on) {
  streaming_ = on;
  for (Axis& axis : axes_) {
    axis.state.streaming = on;
    // A new stream looks at the queue at once and reads the QLX period afresh.
    axis.state.nextCheck = {};
    // Only a start clears the period; stopping keeps what was read.
    if (on) axis.state.periodMs.reset();
  }
}

bool StreamFeed::Toggle() {
  SetStreaming(!streaming_);
  return streaming_;
}

void StreamFeed::SetBatchLimit(int axis, int points) {
  // Both places are set, so a tick in flight cannot undo the change when its result comes back;
  // at() throws for an axis out of range.
  axes_.at(static_cast<std::size_t>(axis)).state.batchLimit = points;
  limits_.at(static_cast<std::size_t>(axis)) = points;
}

void StreamFeed::SetData(int axis, const SpeedPositionData& data) {
  // A fresh shared copy: a tick in progress keeps the data it started with while later ticks see
  // this one.
  axes_.at(static_cast<std::size_t>(axis)).data = std::make_shared<const SpeedPositionData>(data);
}

QString StreamFeed::TickKey(int axis) const {
  return name_ + QStringLiteral(".feed.") + QString::number(axis);
}

bool StreamFeed::TickPending(int axis) const {
  return axes_.at(static_cast<std::size_t>(axis)).inFlight;
}

bool StreamFeed::Tick(int axis, std::uint8_t station, std::optional<std::uint8_t> probeStation) {
  Axis& slot = axes_.at(static_cast<std::size_t>(axis));
  const FeedMode mode = session_.Settings().feed;
  if (!FeedTickDue(mode, slot.state)) return false;
  // Until its result is back here, the axis's state is the one the tick started from: a tick
  // started meanwhile would feed from a tail the drive has left behind.
  if (slot.inFlight) return false;
  const QString key = TickKey(axis);
  // The result can come back and clear inFlight before the link thread releases the key, so the
  // key is checked as well.
  if (session_.Thread().Pending(key)) return false;
  auto data = slot.data;
  // The job works on its own copy; the window's state stays as it was until the result is written
  // back.
  FeederState state = slot.state;
  // The write mode is read when the tick is posted, not when it runs.
  state.queueWriteMode = session_.Settings().queueWriteMode;
  struct Tick {
    FeederState state;
    std::optional<FeedStepResult> step;
  };
  // inFlight is set from Call's result, so a job that was not queued leaves the axis free for the
  // next tick.
  slot.inFlight = session_.Call(
      this, key,
      [=](DriveLink& link, const SessionSettings&) mutable {
        Tick tick{state, std::nullopt};
        // A failed probe returns a tick without a step, so the callback only restores the state.
        if (probeStation && !link.ProbeStation(*probeStation)) return tick;
        tick.step = PacedFeedStep(link, mode, station, *data, tick.state);
        return tick;
      },
      [this, axis](Tick tick) {
        Axis& done = axes_.at(static_cast<std::size_t>(axis));
        done.inFlight = false;
        // The flag may have changed meanwhile; it is the window's, not the tick's.
        const bool streaming = done.state.streaming;
        done.state = tick.state;
        done.state.streaming = streaming;
        // The limit from limits_, since SetBatchLimit may have changed it while the tick ran.
        done.state.batchLimit = limits_.at(static_cast<std::size_t>(axis));
        if (!tick.step) return;
        const FeedStepResult& step = *tick.step;
        // A skipped step emits nothing and never stops the stream.
        if (step.skipped) return;
        emit fed(axis, step);
        if (step.undetermined || step.portLost) {
          // Stops every axis, not only this one.
          SetStreaming(false);
          emit stopped(axis, FeedStopText(step));
        }
      });
  return slot.inFlight;
}

FeedCellTexts FeedCells(const FeedStepResult& result) {
  FeedCellTexts texts;
  // Only what the step filled in is set; the other cells stay empty texts.
  if (result.statusText) texts.status = WindowText(*result.statusText);
  if (result.pointsWaiting) texts.waiting = QString::number(*result.pointsWaiting);
  if (result.sentPosition) texts.sentPosition = QString::number(*result.sentPosition);
  if (result.sentSpeed) texts.sentSpeed = QString::number(*result.sentSpeed);
  return texts;
}

QString FeedStopText(const FeedStepResult& result) {
  // A lost port takes precedence over an unconfirmed send.
  if (result.portLost) return StreamFeed::tr("串口失效，已停止发送");
  return StreamFeed::tr("无法确认驱动器是否收到数据点，已停止发送");
}

}  // namespace qlx::ui
