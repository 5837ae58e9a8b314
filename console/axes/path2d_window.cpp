/*
 * Runs the 2D path window: two axes at stations 1 and 2, each starting with 100 points of zero so
 * it streams even without a file. Every 5 ms a precise feed timer steps its axis with the current
 * streaming flag, and every 100 ms the history timer reads both actual positions and redraws the
 * dot plot from the paired histories. Every tick of either kind first needs the line free of a
 * long exchange and station 1 answering a probe. The stream button's caption doubles as the on/off
 * state.
 */
#include "path2d_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "axes_link.h"
#include "curve_ctrl.h"
#include "drive_codes.h"
#include "drive_transact.h"
#include "link_state.h"
#include "long_exchange.h"
#include "qt_text.h"

namespace {

constexpr int kHistoryIntervalMs = 100;
constexpr int kFeedIntervalMs = 5;
constexpr int kPlotId = 111;
// An axis without a file streams this many points of position 0 and speed 0.
constexpr std::size_t kDefaultPoints = 100;
// AddCurve and AddData must be given the same name, so both use this one.
const char* const kCurveName = "pos";

}  // namespace

CCircleDlg::CCircleDlg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8("2D轨迹"));
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    axes_[i].station = static_cast<std::uint8_t>(i + 1);
    axes_[i].data.positions.assign(kDefaultPoints, 0);
    axes_[i].data.speeds.assign(kDefaultPoints, 0);
  }

  plot_ = new CCurveCtrl(this, kPlotId);
  plot_->setObjectName(QStringLiteral("path"));
  plot_->traceStyle = CCurveCtrl::TraceStyle::Dots;
  plot_->leftMargin = 50;
  plot_->topMargin = 5;
  plot_->rightMargin = 5;
  plot_->bottomMargin = 20;
  plot_->gridPenStyle = Qt::DotLine;
  plot_->setMinimumSize(360, 300);

  auto* loadX = new QPushButton(QString::fromUtf8("x轴数据"), this);
  loadX->setObjectName(QStringLiteral("loadX"));
  auto* loadY = new QPushButton(QString::fromUtf8("Y轴数据"), this);
  loadY->setObjectName(QStringLiteral("loadY"));
  streamButton_ = new QPushButton(qlx::ui::FromView(qlx::kStreamStartCaption), this);
  streamButton_->setObjectName(QStringLiteral("stream"));
  runButton_ = new QPushButton(QString::fromUtf8("QLX启动"), this);
  runButton_->setObjectName(QStringLiteral("run"));
  for (QPushButton* button : {loadX, loadY, streamButton_, runButton_}) {
    button->setAutoDefault(false);
  }
  // The X button loads axis 0 (station 1), the Y button axis 1 (station 2).
  connect(loadX, &QPushButton::clicked, this, [this] { axes_[0].LoadFromDialog(this); });
  connect(loadY, &QPushButton::clicked, this, [this] { axes_[1].LoadFromDialog(this); });
  connect(streamButton_, &QPushButton::clicked, this, &CCircleDlg::OnToggleStreaming);
  connect(runButton_, &QPushButton::clicked, this, &CCircleDlg::OnRun);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(loadX);
  buttons->addWidget(loadY);
  buttons->addStretch(1);
  buttons->addWidget(streamButton_);
  buttons->addWidget(runButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addLayout(buttons);

  historyTimer_ = new QTimer(this);
  historyTimer_->setInterval(kHistoryIntervalMs);
  connect(historyTimer_, &QTimer::timeout, this, [this] {
    // A busy line or a silent station 1 just skips this tick; the next tick tries again.
    if (TickMayRun()) HistoryTick();
  });
  for (std::size_t i = 0; i < feedTimers_.size(); ++i) {
    feedTimers_[i] = new QTimer(this);
    feedTimers_[i]->setInterval(kFeedIntervalMs);
    feedTimers_[i]->setTimerType(Qt::PreciseTimer);
    connect(feedTimers_[i], &QTimer::timeout, this, [this, i] {
      if (TickMayRun()) axes_[i].Step(streaming_);
    });
  }
  resize(560, 520);
}

CCircleDlg::~CCircleDlg() = default;

bool CCircleDlg::HistoryTimerActive() const { return historyTimer_->isActive(); }

bool CCircleDlg::FeedTimersActive() const {
  return feedTimers_[0]->isActive() && feedTimers_[1]->isActive();
}

void CCircleDlg::OnToggleStreaming() {
  // The caption is the state: any caption other than the start text is taken as streaming on, so
  // the click turns it off, and both captions must stay as they are.
  if (streamButton_->text() == qlx::ui::FromView(qlx::kStreamStartCaption)) {
    streamButton_->setText(qlx::ui::FromView(qlx::kStreamStopCaption));
    streaming_ = true;
    historyTimer_->start();
    for (QTimer* timer : feedTimers_) timer->start();
    return;
  }
  streamButton_->setText(qlx::ui::FromView(qlx::kStreamStartCaption));
  streaming_ = false;
  // The history timer keeps running, so the plot goes on following the drives.
  for (QTimer* timer : feedTimers_) timer->stop();
}

void CCircleDlg::OnRun() {
  // DriveAddress is set before the signal, so the menu's write goes to every drive.
  qlx::DriveAddress = qlx::kBroadcastAddress;
  emit runStateMenuRequested();
}

bool CCircleDlg::TickMayRun() const {
  if (qlx::ui::LineBusyWithLongExchange()) return false;
  return qlx::ProbeStation(1);
}

void CCircleDlg::HistoryTick() {
  xHistory_.MakeRoom();
  yHistory_.MakeRoom();
  const auto x = qlx::axes::ReadActualPosition(1);
  // A failed X read appends to neither history and skips the redraw; a failed Y read leaves X one
  // entry longer.
  if (!x) return;
  xHistory_.Append(*x);
  const auto y = qlx::axes::ReadActualPosition(2);
  if (!y) return;
  yHistory_.Append(*y);
  RefillPlot();
}

void CCircleDlg::RefillPlot() {
  // The curve is rebuilt from the whole history on each tick rather than extended.
  plot_->RemoveAll();
  plot_->AddCurve(kCurveName);
  // Zero in the ranges, so the path is always seen against the origin.
  plot_->xMax = plot_->xMin = plot_->yMax = plot_->yMin = 0.0f;
  plot_->curves.front()->visible = true;
  // Only paired entries are drawn: with 100 X and 99 Y positions, 99 points.
  const std::size_t count = std::min(xHistory_.Size(), yHistory_.Size());
  for (std::size_t i = 0; i < count; ++i) {
    plot_->AddData(kCurveName, static_cast<float>(xHistory_[i]), static_cast<float>(yHistory_[i]));
  }
  plot_->update();
}

void CCircleDlg::closeEvent(QCloseEvent* event) {
  emit mainTimersRestartRequested();
  // Hidden, not destroyed: this window's own timers go on.
  QWidget::closeEvent(event);
}
