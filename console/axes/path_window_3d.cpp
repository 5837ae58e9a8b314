/*
 * Builds the three-axis path window: X, Y and Z stream to stations 1, 2 and 3, and a Path3DView
 * shows their recent actual positions. The view comes from MakePath3DView or from the caller, so a
 * test can record what the window draws. The streaming button first probes station 1 on the
 * session's link thread and toggles only if the station answers. Each history tick probes station
 * 1, reads the axes in order on that thread, and on the GUI thread feeds the histories and refills
 * the view.
 */
#include "console/axes/path_window_3d.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include <optional>

#include "common/protocol/drive_protocol.h"
#include "console/axes/axes_link.h"
#include "console/ui/run_analysis_window.h"
#include "console/ui/stream_trace.h"

PathWindow3D::PathWindow3D(qlx::ui::ConsoleSession& session, QWidget* parent)
    : PathWindow3D(session, qlx::axes::MakePath3DView(), parent) {}

PathWindow3D::PathWindow3D(qlx::ui::ConsoleSession& session,
                           std::unique_ptr<qlx::axes::Path3DView> view, QWidget* parent)
    : MultiAxisWindow(session, QStringLiteral("path3d"), 3, qlx::axes::kPathFeedIntervalMs, parent),
      view_(std::move(view)) {
  setWindowTitle(tr("3D轨迹"));
  // Axes start without points: an axis without a file sends nothing.
  // The axes are traced while they stream; their run, with its contour error, is analysed when
  // streaming stops.
  trace_ = new qlx::ui::StreamTrace(session_, *feed_, QStringLiteral("path3d"), this);
  connect(trace_, &qlx::ui::StreamTrace::finished, this,
          [this](const std::shared_ptr<const qlx::ui::TracedRun>& run) {
            // The final argument is true only when the traced run holds all three axes.
            qlx::ui::ShowRunAnalysis(this, analysis_, hooks_, run,
                                     {tr("X轴"), tr("Y轴"), tr("Z轴")}, windowTitle(),
                                     run->axes.size() == 3);
          });
  // A stream that stops on its own also ends the trace, so its analysis follows without another
  // press.
  connect(feed_, &qlx::ui::StreamFeed::stopped, trace_, &qlx::ui::StreamTrace::End);

  const QString loadTexts[3] = {tr("x轴数据"), tr("Y轴数据"), tr("Z轴数据")};
  const char* const loadNames[3] = {"loadX", "loadY", "loadZ"};
  auto* buttons = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* load = new QPushButton(loadTexts[i], this);
    load->setObjectName(QString::fromLatin1(loadNames[i]));
    load->setAutoDefault(false);
    // `i` is captured by value, so each button loads its own axis: 0, 1 or 2.
    connect(load, &QPushButton::clicked, this, [this, i] { LoadAxisFile(i); });
    buttons->addWidget(load);
  }
  connect(StreamButton(), &QPushButton::clicked, this, &PathWindow3D::OnToggleStreaming);
  buttons->addStretch(1);
  buttons->addWidget(StreamButton());
  buttons->addWidget(RunButton());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_->Widget(), 1);
  layout->addLayout(buttons);

  historyTimer_ = MakeWatchTimer();
  resize(560, 520);
}

PathWindow3D::~PathWindow3D() = default;

bool PathWindow3D::HistoryTimerActive() const { return historyTimer_->isActive(); }

bool PathWindow3D::FeedTimersActive() const {
  return FeedTimerActive(0) && FeedTimerActive(1) && FeedTimerActive(2);
}

void PathWindow3D::OnToggleStreaming() {
  // Only a drive that answers may be streamed to: without one the button does nothing at all.
  session_.Call(
      this, QStringLiteral("path3d.button"),
      [](qlx::DriveLink& link, const qlx::SessionSettings&) { return link.ProbeStation(1); },
      [this](bool answered) {
        // With no answer the click is dropped: streaming, trace and history timer all stay as they
        // were.
        if (!answered) return;
        // Off, the history timer keeps running, so the view goes on following the drives.
        if (ToggleStreaming()) {
          // Each pair ties an axis index to its station, X to 1, Y to 2 and Z to 3; the last
          // argument is the probed station 1.
          trace_->Begin({{0, 1}, {1, 2}, {2, 3}}, std::uint8_t{1});
          // QTimer::start restarts a history timer that is already running.
          historyTimer_->start();
          return;
        }
        trace_->End();
      });
}

void PathWindow3D::Watch() {
  struct Positions {
    bool probed = false;
    std::array<std::optional<std::int32_t>, 3> read;
  };
  session_.Call(
      this, QStringLiteral("path3d.history"),
      [](qlx::DriveLink& link, const qlx::SessionSettings&) {
        Positions positions;
        // A silent station 1 leaves `probed` false, and the GUI side then leaves all histories
        // untouched.
        if (!link.ProbeStation(1)) return positions;
        positions.probed = true;
        for (std::size_t i = 0; i < positions.read.size(); ++i) {
          positions.read[i] = qlx::axes::ReadActualPosition(link, static_cast<std::uint8_t>(i + 1));
          // The first failed read ends the round, so the axes after it keep an empty optional: if
          // Y fails, Z is never read.
          if (!positions.read[i]) return positions;
        }
        return positions;
      },
      [this](const Positions& positions) {
        if (!positions.probed) return;
        // Room is made in every history before the reads are checked; if Y failed, X gains its
        // value while Y and Z stay one short until the next round.
        for (auto& history : histories_) history.MakeRoom();
        for (std::size_t i = 0; i < histories_.size(); ++i) {
          if (!positions.read[i]) return;
          histories_[i].Append(*positions.read[i]);
        }
        // The view is refreshed only in rounds where all three reads succeeded.
        RefreshView();
      });
}

void PathWindow3D::RefreshView() {
  view_->Clear();
  // The histories start empty, so the view begins with no points and grows by one point per full
  // round until it holds 100.
  std::size_t count = histories_[0].Size();
  for (const auto& history : histories_) count = std::min(count, history.Size());
  for (std::size_t i = 0; i < count; ++i) {
    // Only indices present in all three histories are drawn, each point pairing values of the same
    // index from the oldest end.
    view_->AddPoint(histories_[0][i], histories_[1][i], histories_[2][i]);
  }
  view_->Refresh();
}
