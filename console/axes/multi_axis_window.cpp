/*
 * Holds the streaming machinery the multi-axis windows share: a StreamFeed that does the exchanges
 * of each axis, one feed timer per axis, and the stream and run buttons. Each feed timer calls the
 * virtual FeedAxis for its own axis. ToggleStreaming flips the StreamFeed and starts or stops the
 * timers, and the StreamFeed's stopped signal resets them through StreamStopped. Closing only
 * hides the window and hands the line back.
 */
#include "console/axes/multi_axis_window.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTimer>

#include <cstdint>

#include "console/run/queue_feeder.h"
#include "console/ui/qt_text.h"

namespace qlx::axes {

namespace {

constexpr int kWatchIntervalMs = 100;

}  // namespace

MultiAxisWindow::MultiAxisWindow(ui::ConsoleSession& session, const QString& name, int axes,
                                 int feedIntervalMs, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
  feed_ = new ui::StreamFeed(session_, name, axes, this);
  // A stop raised by the link resets the button and every feed timer, not only the timer of the
  // axis that stopped.
  connect(feed_, &ui::StreamFeed::stopped, this, &MultiAxisWindow::StreamStopped);

  streamButton_ = new QPushButton(ui::WindowText(kStreamStartCaption), this);
  streamButton_->setObjectName(QStringLiteral("stream"));
  runButton_ = new QPushButton(tr("QLX启动"), this);
  runButton_->setObjectName(QStringLiteral("run"));
  for (QPushButton* button : {streamButton_, runButton_}) button->setAutoDefault(false);
  // Only the run button is connected here; the stream button's click is left to the window that
  // places it.
  connect(runButton_, &QPushButton::clicked, this, &MultiAxisWindow::OnRun);

  for (int index = 0; index < axes; ++index) {
    auto* timer = new QTimer(this);
    timer->setInterval(feedIntervalMs);
    // A precise timer keeps millisecond accuracy, which short intervals such as
    // kPathFeedIntervalMs need.
    timer->setTimerType(Qt::PreciseTimer);
    // The index is captured by value, so each timer feeds its own axis.
    connect(timer, &QTimer::timeout, this, [this, index] { FeedAxis(index); });
    feedTimers_.push_back(timer);
  }
}

MultiAxisWindow::~MultiAxisWindow() = default;

void MultiAxisWindow::SetHooks(ui::DialogHooks hooks) {
  hooks_ = std::move(hooks);
  HooksChanged();
}

bool MultiAxisWindow::FeedTimerActive(int index) const {
  // at() throws std::out_of_range for an index outside 0..AxisCount()-1.
  return feedTimers_.at(static_cast<std::size_t>(index))->isActive();
}

QTimer* MultiAxisWindow::MakeWatchTimer() {
  auto* timer = new QTimer(this);
  timer->setInterval(kWatchIntervalMs);
  connect(timer, &QTimer::timeout, this, [this] { Watch(); });
  return timer;
}

void MultiAxisWindow::LoadAxisFile(int index) {
  LoadAxisFromDialog(hooks_, this, *feed_, index);
  AxisFileLoaded(index);
}

void MultiAxisWindow::AxisFileLoaded(int) {}

bool MultiAxisWindow::ToggleStreaming() {
  if (feed_->Toggle()) {
    streamButton_->setText(ui::WindowText(kStreamStopCaption));
    for (int index = 0; index < AxisCount(); ++index) {
      // Axes that FeedsAxis() declines keep their timers stopped.
      if (FeedsAxis(index)) feedTimers_[static_cast<std::size_t>(index)]->start();
    }
    return true;
  }
  streamButton_->setText(ui::WindowText(kStreamStartCaption));
  for (QTimer* timer : feedTimers_) timer->stop();
  return false;
}

bool MultiAxisWindow::FeedsAxis(int) const { return true; }

// Each tick starts with the probe of station 1, as the path windows' ticks always did.
void MultiAxisWindow::FeedAxis(int index) {
  // Axis 0 feeds station 1, axis 1 station 2, and so on.
  feed_->Tick(index, static_cast<std::uint8_t>(index + 1), std::uint8_t{1});
}

void MultiAxisWindow::StreamStopped(int, const QString&) {
  streamButton_->setText(ui::WindowText(kStreamStartCaption));
  for (QTimer* timer : feedTimers_) timer->stop();
}

void MultiAxisWindow::OnRun() { emit runStateMenuRequested(); }

void MultiAxisWindow::closeEvent(QCloseEvent* event) {
  emit lineHandedBack();
  // Hidden, not destroyed: streaming and the window's timers go on.
  QWidget::closeEvent(event);
}

}  // namespace qlx::axes
