#include "console/ui/stream_feed.h"

#include "console/ui/qt_text.h"

namespace qlx::ui {

namespace {

// Points one fast-feed tick may send when several axes share the line, so none waits long for
// its turn (the link thread takes the axes' ticks in the order they come).
constexpr int kSharedBatch = 32;

}  // namespace

StreamFeed::StreamFeed(LinkThread& link, const QString& name, int axes, QObject* parent)
    : QObject(parent),
      link_(link),
      name_(name),
      axes_(static_cast<std::size_t>(axes)),
      limits_(static_cast<std::size_t>(axes), axes > 1 ? kSharedBatch : 0) {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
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
    if (on) axis.state.periodMs.reset();
  }
}

bool StreamFeed::Toggle() {
  SetStreaming(!streaming_);
  return streaming_;
}

void StreamFeed::SetBatchLimit(int axis, int points) {
  axes_.at(static_cast<std::size_t>(axis)).state.batchLimit = points;
  limits_.at(static_cast<std::size_t>(axis)) = points;
}

void StreamFeed::SetData(int axis, const SpeedPositionData& data) {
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
  const FeedMode mode = link_.Link().Feed();
  if (!FeedTickDue(mode, slot.state)) return false;
  // Until its result is back here, the axis's state is the one the tick started from: a tick
  // started meanwhile would feed from a tail the drive has left behind.
  if (slot.inFlight) return false;
  const QString key = TickKey(axis);
  if (link_.Pending(key)) return false;
  auto data = slot.data;
  auto state = std::make_shared<FeederState>(slot.state);
  auto result = std::make_shared<std::optional<FeedStepResult>>();
  slot.inFlight = link_.Post(
      this, key,
      [=](DriveLink& link) {
        if (probeStation && !link.ProbeStation(*probeStation)) return;
        *result = PacedFeedStep(link, mode, station, *data, *state);
      },
      [this, axis, state, result] {
        Axis& done = axes_.at(static_cast<std::size_t>(axis));
        done.inFlight = false;
        // The flag may have changed meanwhile; it is the window's, not the tick's.
        const bool streaming = done.state.streaming;
        done.state = *state;
        done.state.streaming = streaming;
        done.state.batchLimit = limits_.at(static_cast<std::size_t>(axis));
        if (!*result) return;
        const FeedStepResult& step = **result;
        if (step.skipped) return;
        emit fed(axis, step);
        if (step.undetermined || step.portLost) {
          SetStreaming(false);
          emit stopped(axis, FeedStopText(step));
        }
      });
  return slot.inFlight;
}

FeedCellTexts FeedCells(const FeedStepResult& result) {
  FeedCellTexts texts;
  if (result.statusText) texts.status = WindowText(*result.statusText);
  if (result.pointsWaiting) texts.waiting = QString::number(*result.pointsWaiting);
  if (result.sentPosition) texts.sentPosition = QString::number(*result.sentPosition);
  if (result.sentSpeed) texts.sentSpeed = QString::number(*result.sentSpeed);
  return texts;
}

QString FeedStopText(const FeedStepResult& result) {
  if (result.portLost) return StreamFeed::tr("串口失效，已停止发送");
  return StreamFeed::tr("无法确认驱动器是否收到数据点，已停止发送");
}

}  // namespace qlx::ui
