/*
 * Builds the two-axis path window on top of MultiAxisWindow: X streams to station 1 and Y to
 * station 2, each with a zero file until one is loaded. Toggling streaming begins or ends a
 * StreamTrace, and a finished trace opens the run analysis. Each history tick probes station 1 and
 * reads both positions on the session's link thread. The reads reach the GUI thread as one
 * Positions value, which updates the two histories and rebuilds the dot plot from scratch.
 */
#include "console/axes/path_window_2d.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "common/protocol/drive_protocol.h"
#include "console/axes/axes_link.h"
#include "console/ui/run_analysis_window.h"
#include "console/ui/stream_trace.h"
#include "widgets/curve/curve_plot.h"

namespace {

// An axis without a file streams this many points of position 0 and speed 0.
constexpr std::size_t kDefaultPoints = 100;
const char* const kCurveName = "pos";

}  // namespace

PathWindow2D::PathWindow2D(qlx::ui::ConsoleSession& session, QWidget* parent)
    : MultiAxisWindow(session, QStringLiteral("path2d"), 2, qlx::axes::kPathFeedIntervalMs,
                      parent) {
  setWindowTitle(tr("2D轨迹"));
  // The axes are traced while they stream; their run, with its contour error, is analysed when
  // streaming stops.
  trace_ = new qlx::ui::StreamTrace(session_, *feed_, QStringLiteral("path2d"), this);
  connect(trace_, &qlx::ui::StreamTrace::finished, this,
          [this](const std::shared_ptr<const qlx::ui::TracedRun>& run) {
            // The final argument is true only when the traced run holds both axes.
            qlx::ui::ShowRunAnalysis(this, analysis_, hooks_, run, {tr("X轴"), tr("Y轴")},
                                     windowTitle(), run->axes.size() == 2);
          });
  // A stream that stops on its own also ends the trace, so the analysis follows without the button
  // being pressed again.
  connect(feed_, &qlx::ui::StreamFeed::stopped, trace_, &qlx::ui::StreamTrace::End);
  qlx::SpeedPositionData zeros;
  zeros.positions.assign(kDefaultPoints, 0);
  zeros.speeds.assign(kDefaultPoints, 0);
  // Both axes get the same 100 zero points, so the feed has data for each axis before any file is
  // chosen.
  for (int axis = 0; axis < 2; ++axis) feed_->SetData(axis, zeros);

  plot_ = new CurvePlot(this);
  plot_->setObjectName(QStringLiteral("path"));
  plot_->traceStyle = CurvePlot::TraceStyle::Dots;
  plot_->leftMargin = 50;
  plot_->topMargin = 5;
  plot_->rightMargin = 5;
  plot_->bottomMargin = 20;
  plot_->gridPenStyle = Qt::DotLine;
  plot_->setMinimumSize(360, 300);

  auto* loadX = new QPushButton(tr("x轴数据"), this);
  loadX->setObjectName(QStringLiteral("loadX"));
  auto* loadY = new QPushButton(tr("Y轴数据"), this);
  loadY->setObjectName(QStringLiteral("loadY"));
  for (QPushButton* button : {loadX, loadY}) button->setAutoDefault(false);
  connect(loadX, &QPushButton::clicked, this, [this] { LoadAxisFile(0); });
  connect(loadY, &QPushButton::clicked, this, [this] { LoadAxisFile(1); });
  connect(StreamButton(), &QPushButton::clicked, this, &PathWindow2D::OnToggleStreaming);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(loadX);
  buttons->addWidget(loadY);
  buttons->addStretch(1);
  buttons->addWidget(StreamButton());
  buttons->addWidget(RunButton());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plot_, 1);
  layout->addLayout(buttons);

  historyTimer_ = MakeWatchTimer();
  resize(560, 520);
}

PathWindow2D::~PathWindow2D() = default;

bool PathWindow2D::HistoryTimerActive() const { return historyTimer_->isActive(); }

void PathWindow2D::OnToggleStreaming() {
  // Off, the history timer keeps running, so the plot goes on following the drives.
  if (ToggleStreaming()) {
    // Each pair ties an axis index to its station, X to 1 and Y to 2; the last argument is station
    // 1, the station the history ticks probe.
    trace_->Begin({{0, 1}, {1, 2}}, std::uint8_t{1});
    // QTimer::start restarts a timer that is already running, so a second start of streaming only
    // resets the history timer's phase.
    historyTimer_->start();
    return;
  }
  trace_->End();
}

void PathWindow2D::Watch() {
  struct Positions {
    bool probed = false;
    std::optional<std::int32_t> x, y;
  };
  session_.Call(
      this, QStringLiteral("path2d.history"),
      [](qlx::DriveLink& link, const qlx::SessionSettings&) {
        Positions read;
        // A silent station 1 leaves `probed` false, and the GUI side then leaves both histories
        // untouched, so the plot freezes rather than shrinking.
        if (!link.ProbeStation(1)) return read;
        read.probed = true;
        read.x = qlx::axes::ReadActualPosition(link, 1);
        // Y is read only after X succeeded, so a round never yields a Y without an X.
        if (read.x) read.y = qlx::axes::ReadActualPosition(link, 2);
        return read;
      },
      [this](const Positions& read) {
        if (!read.probed) return;
        // Room is made in both histories before the reads are checked. With both at 100 values,
        // each drops its oldest and the appends bring them back to 100; a failed X leaves both at
        // 99 until the next round.
        xHistory_.MakeRoom();
        yHistory_.MakeRoom();
        if (!read.x) return;
        xHistory_.Append(*read.x);
        // When Y alone failed, X has gained a value that Y has not, so the two sizes differ by one
        // and RefillPlot pairs only the shorter length.
        if (!read.y) return;
        yHistory_.Append(*read.y);
        // The plot is redrawn only in rounds where both reads succeeded.
        RefillPlot();
      });
}

void PathWindow2D::RefillPlot() {
  plot_->RemoveAll();
  plot_->AddCurve(kCurveName);
  // Zero in the ranges, so the path is always seen against the origin.
  plot_->xMax = plot_->xMin = plot_->yMax = plot_->yMin = 0.0f;
  // RemoveAll has just cleared the plot, so front() is the curve added above.
  plot_->curves.front()->visible = true;
  // With X at 100 values and Y at 99, only 99 points are drawn, each pairing X and Y values of the
  // same index from the oldest end.
  const std::size_t count = std::min(xHistory_.Size(), yHistory_.Size());
  for (std::size_t i = 0; i < count; ++i) {
    plot_->AddData(kCurveName, static_cast<float>(xHistory_[i]), static_cast<float>(yHistory_[i]));
  }
  plot_->update();
}
