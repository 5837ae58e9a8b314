/*
 * Runs the 3D path window: three axes at stations 1 to 3, started empty so an axis without a file
 * sends nothing. Like the 2D window it has 5 ms precise feed timers stepping each axis and a 100
 * ms history timer reading actual positions, both gated by LinkReady. It draws through a
 * Path3DView, which the second constructor lets be injected. Streaming can only be toggled while
 * station 1 answers.
 */
#include "path3d_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "axes_link.h"
#include "drive_codes.h"
#include "drive_transact.h"
#include "link_state.h"
#include "long_exchange.h"
#include "qt_text.h"

namespace {

constexpr int kHistoryIntervalMs = 100;
constexpr int kFeedIntervalMs = 5;

}  // namespace

// The default constructor takes whatever view MakePath3DView returns.
CC3DDlg::CC3DDlg(QWidget* parent) : CC3DDlg(qlx::axes::MakePath3DView(), parent) {}

CC3DDlg::CC3DDlg(std::unique_ptr<qlx::axes::Path3DView> view, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(std::move(view)) {
  setWindowTitle(QString::fromUtf8("3D轨迹"));
  // Axes start without points: an axis without a file sends nothing.
  for (std::size_t i = 0; i < axes_.size(); ++i) axes_[i].station = static_cast<std::uint8_t>(i + 1);

  // Both arrays are indexed by axis, so they must hold as many entries as axes_.
  const char* const loadTexts[3] = {"x轴数据", "Y轴数据", "Z轴数据"};
  const char* const loadNames[3] = {"loadX", "loadY", "loadZ"};
  auto* buttons = new QHBoxLayout;
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    auto* load = new QPushButton(QString::fromUtf8(loadTexts[i]), this);
    load->setObjectName(QString::fromLatin1(loadNames[i]));
    load->setAutoDefault(false);
    // i is captured by value, so each button loads its own axis.
    connect(load, &QPushButton::clicked, this, [this, i] { axes_[i].LoadFromDialog(this); });
    buttons->addWidget(load);
  }
  streamButton_ = new QPushButton(qlx::ui::FromView(qlx::kStreamStartCaption), this);
  streamButton_->setObjectName(QStringLiteral("stream"));
  runButton_ = new QPushButton(QString::fromUtf8("QLX启动"), this);
  runButton_->setObjectName(QStringLiteral("run"));
  for (QPushButton* button : {streamButton_, runButton_}) button->setAutoDefault(false);
  connect(streamButton_, &QPushButton::clicked, this, &CC3DDlg::OnToggleStreaming);
  connect(runButton_, &QPushButton::clicked, this, &CC3DDlg::OnRun);
  buttons->addStretch(1);
  buttons->addWidget(streamButton_);
  buttons->addWidget(runButton_);

  auto* layout = new QVBoxLayout(this);
  // The widget comes from view_, which the window holds for its whole life.
  layout->addWidget(view_->Widget(), 1);
  layout->addLayout(buttons);

  historyTimer_ = new QTimer(this);
  historyTimer_->setInterval(kHistoryIntervalMs);
  connect(historyTimer_, &QTimer::timeout, this, [this] {
    if (LinkReady()) HistoryTick();
  });
  for (std::size_t i = 0; i < feedTimers_.size(); ++i) {
    feedTimers_[i] = new QTimer(this);
    feedTimers_[i]->setInterval(kFeedIntervalMs);
    feedTimers_[i]->setTimerType(Qt::PreciseTimer);
    connect(feedTimers_[i], &QTimer::timeout, this, [this, i] {
      if (LinkReady()) axes_[i].Step(streaming_);
    });
  }
  resize(560, 520);
}

CC3DDlg::~CC3DDlg() = default;

bool CC3DDlg::HistoryTimerActive() const { return historyTimer_->isActive(); }

bool CC3DDlg::FeedTimersActive() const {
  // True only when all three feed timers run.
  return std::all_of(feedTimers_.begin(), feedTimers_.end(),
                     [](const QTimer* timer) { return timer->isActive(); });
}

bool CC3DDlg::LinkReady() {
  if (qlx::ui::LineBusyWithLongExchange()) return false;
  // Skipped while a long exchange holds the line; otherwise the answer to a probe of station 1
  // decides.
  return qlx::ProbeStation(1);
}

void CC3DDlg::OnToggleStreaming() {
  // Only a drive that answers may be streamed to: without one the button does nothing at all.
  if (!LinkReady()) return;
  if (streamButton_->text() == qlx::ui::FromView(qlx::kStreamStartCaption)) {
    streamButton_->setText(qlx::ui::FromView(qlx::kStreamStopCaption));
    streaming_ = true;
    for (QTimer* timer : feedTimers_) timer->start();
    historyTimer_->start();
    return;
  }
  streamButton_->setText(qlx::ui::FromView(qlx::kStreamStartCaption));
  streaming_ = false;
  // The history timer keeps running, so the view goes on following the drives.
  for (QTimer* timer : feedTimers_) timer->stop();
}

void CC3DDlg::OnRun() {
  qlx::DriveAddress = qlx::kBroadcastAddress;
  emit runStateMenuRequested();
}

void CC3DDlg::HistoryTick() {
  for (auto& history : histories_) history.MakeRoom();
  for (std::size_t i = 0; i < histories_.size(); ++i) {
    const auto position = qlx::axes::ReadActualPosition(static_cast<std::uint8_t>(i + 1));
    // Reads stop at the first silent station: with station 2 silent, X gets a position, Y and Z
    // get none, and the view is not refreshed this tick.
    if (!position) return;
    histories_[i].Append(*position);
  }
  RefreshView();
}

void CC3DDlg::RefreshView() {
  view_->Clear();
  std::size_t count = histories_[0].Size();
  // The view draws only as many points as the shortest history holds: sizes 100, 99 and 99 give 99
  // points.
  for (const auto& history : histories_) count = std::min(count, history.Size());
  for (std::size_t i = 0; i < count; ++i) {
    view_->AddPoint(histories_[0][i], histories_[1][i], histories_[2][i]);
  }
  view_->Refresh();
}
