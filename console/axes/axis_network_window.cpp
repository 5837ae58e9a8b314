/*
 * Builds and runs the window that streams to and monitors up to ten drives on one bus, with axis k
 * at station k. FeedAxis overrides the base window's per-axis hook: it re-reads the check boxes
 * and ticks the shared StreamFeed for a selected axis that has a file, and the fed results come
 * back through ShowFeed into the grid. A 100 ms timer reads one monitored axis per tick through
 * the session's line queue, and ShowMonitor fills that axis's grid row, sample history, chart line
 * and recording. ShowLineBudget weighs what the ticked axes' periods and the monitor ask of the
 * line against what the line carries, and it runs again whenever a period, selection or file
 * changes. The per-axis slot state (selected, monitored, drive period, samples) is shared by all
 * these paths and indexed by axis 1..10.
 */
#include "console/axes/axis_network_window.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPen>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "common/rgb_qcolor.h"
#include "console/axes/line_budget.h"
#include "console/comm/param_rows.h"
#include "console/comm/param_table.h"
#include "console/ui/console_keys.h"
#include "console/ui/explore_chart_view.h"
#include "console/ui/grid_rows.h"
#include "console/ui/nice_range.h"
#include "console/ui/qt_text.h"
#include "console/ui/recording_control.h"
#include "console/ui/run_analysis_window.h"
#include "console/ui/stream_trace.h"
#include "widgets/curve/colour_label.h"

namespace {

// Feed timer interval in ms, handed to MultiAxisWindow.
constexpr int kFeedIntervalMs = 1;
constexpr int kMonitorIntervalMs = 100;
// Monitor reads per second counted in the line budget while monitoring: 1000 / 100 = 10, because
// one axis is read per tick, not ten.
constexpr double kMonitorReadsPerSecond = 1000.0 / kMonitorIntervalMs;
// Key of the monitor's call on the line thread. MonitorNextAxis skips a tick while a call under
// this key is still pending, so monitor reads never pile up behind the feed.
const QString kMonitorKey = QStringLiteral("axes.monitor");

// Translated by the window, in its own context.
const char* const kHeaders[AxisNetworkWindow::kColumns] = {
    "ID",
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "设定位置"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "实际位置"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "设定速度"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "实际速度"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "发送位置"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "发送速度"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "队列头"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "队列尾"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "队列总数"),
    QT_TRANSLATE_NOOP("AxisNetworkWindow", "队列状态")};

// Backgrounds of row 0 (the headings) and column 0 (the axis numbers) of the grid.
const QColor kHeaderBackground(160, 160, 160);
const QColor kAxisNumberBackground(200, 200, 240);

// Speeds are shown with one decimal, so 1499.96 becomes "1500.0".
QString Rpm(double value) { return QString::number(value, 'f', 1); }

}  // namespace

// The feed, trace and recording are wired before the widgets are built. The monitor timer is only
// created here; OnToggleStreaming starts it.
AxisNetworkWindow::AxisNetworkWindow(qlx::ui::ConsoleSession& session, QWidget* parent)
    : MultiAxisWindow(session, QStringLiteral("axes"), kAxes, kFeedIntervalMs, parent) {
  setWindowTitle(tr("组网"));
  // Escape stops every drive on the bus without asking first: this is the stop for all axes.
  new qlx::ui::ConsoleKeyFilter(this, session_, qlx::ui::StopEveryDrive);
  // The feed reports a 0-based index and ShowFeed takes the 1-based axis, so index 0 fills grid
  // row 1.
  connect(feed_, &qlx::ui::StreamFeed::fed, this,
          [this](int index, const qlx::FeedStepResult& result) { ShowFeed(index + 1, result); });
  // Each streamed axis is traced, and its run analysed when streaming stops.
  trace_ = new qlx::ui::StreamTrace(session_, *feed_, QStringLiteral("axes"), this);
  // Names follow each traced axis's station, which OnToggleStreaming sets to the axis number, so
  // the analysis labels match the check boxes.
  connect(trace_, &qlx::ui::StreamTrace::finished, this,
          [this](const std::shared_ptr<const qlx::ui::TracedRun>& run) {
            QStringList names;
            for (const qlx::ui::TracedAxisRun& axis : run->axes) {
              names << tr("轴%1").arg(axis.drive.station);
            }
            qlx::ui::ShowRunAnalysis(this, analysis_, hooks_, run, names, windowTitle(), false);
          });
  // The trace also ends whenever the feed emits stopped, not only when the button turns streaming
  // off.
  connect(feed_, &qlx::ui::StreamFeed::stopped, trace_, &qlx::ui::StreamTrace::End);

  // The check boxes and series created by these builders are read through Slot by every handler
  // below, so all of them must exist before any signal or timer can fire.
  auto* axisRow = BuildAxisRow();
  BuildChart();
  BuildGrid();

  // The stream button is routed here so that the selection is refreshed and the trace and monitor
  // start along with streaming.
  connect(StreamButton(), &QPushButton::clicked, this, &AxisNetworkWindow::OnToggleStreaming);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(StreamButton());
  buttons->addWidget(RunButton());

  recording_ = new qlx::ui::RecordingControl(this);
  recordingLabel_ = new QLabel(this);
  recordingLabel_->setObjectName(QStringLiteral("recordingLabel"));
  recordingLabel_->hide();
  // An empty status text hides the label, so the status bar shows it only while recording reports
  // something.
  connect(recording_, &qlx::ui::RecordingControl::statusChanged, this, [this](const QString& text) {
    recordingLabel_->setText(text);
    recordingLabel_->setVisible(!text.isEmpty());
  });
  auto* menuBar = new QMenuBar(this);
  QMenu* fileMenu = menuBar->addMenu(tr("文件"));
  fileMenu->addAction(recording_->Action());
  auto* statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(false);
  streamNote_ = new QLabel(this);
  streamNote_->setObjectName(QStringLiteral("streamNote"));
  streamNote_->hide();
  statusBar->addWidget(streamNote_);
  statusBar->addWidget(recordingLabel_);
  // Wrapped on its own line: the figures make it longer than the status bar.
  budgetNote_ = new QLabel(this);
  budgetNote_->setObjectName(QStringLiteral("budgetNote"));
  budgetNote_->setWordWrap(true);
  budgetNote_->setStyleSheet(QStringLiteral("color: #a00000;"));
  budgetNote_->hide();

  // The chart and the grid share the spare height in a 3:2 ratio.
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(axisRow);
  layout->addWidget(chartView_, 3);
  layout->addWidget(grid_, 2);
  layout->addWidget(budgetNote_);
  layout->addLayout(buttons);
  layout->addWidget(statusBar);

  // Created stopped. Once OnToggleStreaming starts it, it keeps running after streaming stops, so
  // the monitored axes go on being read.
  monitorTimer_ = new QTimer(this);
  monitorTimer_->setInterval(kMonitorIntervalMs);
  connect(monitorTimer_, &QTimer::timeout, this, &AxisNetworkWindow::MonitorNextAxis);
  resize(1100, 640);
}

AxisNetworkWindow::~AxisNetworkWindow() = default;

QWidget* AxisNetworkWindow::BuildAxisRow() {
  // Two lines of five axes, so the window fits beside the parameter window on a usual screen.
  constexpr int kAxesPerLine = 5;
  auto* row = new QWidget(this);
  auto* layout = new QGridLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(12);
  layout->setVerticalSpacing(2);
  for (int axis = 1; axis <= kAxes; ++axis) {
    AxisSlot& slot = Slot(axis);
    slot.check = new QCheckBox(tr("轴%1").arg(axis), row);
    slot.check->setObjectName(QStringLiteral("axisCheck%1").arg(axis));
    // While streaming, the feed ticks read the boxes anyway; the notes follow them at once.
    connect(slot.check, &QCheckBox::toggled, this, [this] {
      ReadDrivePeriods();
      if (!Streaming()) return;
      RefreshSelection();
      ShowAxesWithoutFile();
    });
    slot.swatch = new ColourLabel(row);
    slot.swatch->setObjectName(QStringLiteral("axisSwatch%1").arg(axis));
    slot.swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    slot.swatch->setFixedSize(18, 18);
    slot.swatch->SetBkColor(qlx::ToQColor(qlx::axes::AxisColour(axis)));
    slot.fileButton = new QPushButton(QStringLiteral(".."), row);
    slot.fileButton->setObjectName(QStringLiteral("axisFile%1").arg(axis));
    slot.fileButton->setAutoDefault(false);
    slot.fileButton->setFixedWidth(28);
    // The file button passes the 0-based index that the feed uses.
    connect(slot.fileButton, &QPushButton::clicked, this, [this, axis] { LoadAxisFile(axis - 1); });
    auto* controls = new QHBoxLayout;
    controls->addWidget(slot.check);
    controls->addWidget(slot.swatch);
    controls->addWidget(slot.fileButton);
    layout->addLayout(controls, (axis - 1) / kAxesPerLine, (axis - 1) % kAxesPerLine);
  }
  // The stretch column after the fifth keeps the five groups packed to the left.
  layout->setColumnStretch(kAxesPerLine, 1);
  return row;
}

// Passes the window's dialog hooks on to the chart view and the recording control.
void AxisNetworkWindow::HooksChanged() {
  chartView_->SetHooks(hooks_);
  recording_->SetHooks(hooks_);
}

void AxisNetworkWindow::BuildGrid() {
  // One row per axis plus the heading row gives 11 rows. The headings are ordinary cells, and the
  // built-in header sections are hidden.
  grid_ = new QTableWidget(kAxes + 1, kColumns, this);
  grid_->setObjectName(QStringLiteral("values"));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setFocusPolicy(Qt::NoFocus);
  for (int row = 0; row <= kAxes; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      auto* item = new QTableWidgetItem;
      item->setForeground(QBrush(Qt::black));
      item->setTextAlignment(Qt::AlignCenter);
      // Only row 0 and column 0 get text here; every other cell starts empty and is filled later
      // by SetCell.
      if (row == 0) {
        item->setText(tr(kHeaders[column]));
        item->setBackground(kHeaderBackground);
      } else if (column == kColId) {
        item->setText(QString::number(row));
        item->setBackground(kAxisNumberBackground);
      }
      grid_->setItem(row, column, item);
    }
  }
  qlx::ui::FitRowsToHeight(grid_);
  // Wide enough for every heading, so no column cuts its title.
  int least = 2 * grid_->frameWidth();
  for (const char* header : kHeaders) {
    least += grid_->fontMetrics().horizontalAdvance(tr(header)) + 12;
  }
  grid_->setMinimumWidth(least);
}

// The x axis counts samples 0..kChartSamples (200), the length of the history. The y axis starts
// at 0..10 and is then rescaled from the data by RescalePositionAxis.
void AxisNetworkWindow::BuildChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  bottomAxis_ = new QValueAxis(chart);
  bottomAxis_->setObjectName(QStringLiteral("sampleAxis"));
  bottomAxis_->setRange(0, kChartSamples);
  bottomAxis_->setLabelFormat(QStringLiteral("%d"));
  leftAxis_ = new QValueAxis(chart);
  leftAxis_->setObjectName(QStringLiteral("positionAxis"));
  leftAxis_->setRange(0, 10);
  const QColor red(255, 0, 0);
  leftAxis_->setLinePenColor(red);
  leftAxis_->setLabelsColor(red);
  chart->addAxis(bottomAxis_, Qt::AlignBottom);
  chart->addAxis(leftAxis_, Qt::AlignLeft);
  // One series per axis in its fixed colour, stored in the slot for DrawAxis and for the
  // visibility checks.
  for (int axis = 1; axis <= kAxes; ++axis) {
    auto* series = new QLineSeries(chart);
    series->setObjectName(QStringLiteral("axisSeries%1").arg(axis));
    series->setName(tr("轴%1").arg(axis));
    series->setPen(QPen(qlx::ToQColor(qlx::axes::AxisColour(axis)), 1, Qt::SolidLine));
    chart->addSeries(series);
    series->attachAxis(bottomAxis_);
    series->attachAxis(leftAxis_);
    Slot(axis).series = series;
  }
  chartView_ = new qlx::ui::ExploreChartView(chart, this);
  chartView_->setObjectName(QStringLiteral("positions"));
  // DrawAxis skips drawing while the view is paused; on this signal every visible line is drawn
  // again from its samples.
  connect(chartView_, &qlx::ui::ExploreChartView::liveViewRestored, this,
          &AxisNetworkWindow::RedrawChart);
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumHeight(200);
}

// The monitored flag is only ever set, never cleared, in this class, so an axis unticked since a
// start still counts as long as the timer runs.
bool AxisNetworkWindow::MonitorTimerActive(int axis) const {
  return monitorTimer_->isActive() && Slot(axis).monitored;
}

void AxisNetworkWindow::showEvent(QShowEvent* event) {
  MultiAxisWindow::showEvent(event);
  // The periods may have been changed in the parameter window meanwhile.
  ReadDrivePeriods();
}

// Copies every check box into selected. The feed and monitor paths act on this copy, and FeedAxis
// refreshes it on each tick.
void AxisNetworkWindow::RefreshSelection() {
  for (AxisSlot& slot : slots_) slot.selected = slot.check->isChecked();
}

// ToggleStreaming returns whether streaming is now on. The missing-file note is redrawn either
// way, so it is hidden on a stop.
void AxisNetworkWindow::OnToggleStreaming() {
  RefreshSelection();
  const bool on = ToggleStreaming();
  ShowAxesWithoutFile();
  if (!on) {
    trace_->End();
    return;
  }
  // Each axis streamed is traced; off, the monitors keep running, so the grid and chart go on
  // following the drives.
  std::vector<qlx::ui::TracedAxis> traced;
  // An axis is traced only if it is selected and holds a file, which matches what FeedAxis
  // streams. Its station byte is the axis number.
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).selected && HasFile(axis - 1)) {
      traced.push_back({axis - 1, static_cast<std::uint8_t>(axis)});
    }
  }
  // No probe of the session's drive first: neither the feed nor the monitor makes one.
  trace_->Begin(traced);
  // Selected axes join the monitored set, and axes monitored before stay in it, so the timer runs
  // if any axis has ever been monitored.
  bool monitoring = false;
  for (AxisSlot& slot : slots_) {
    if (slot.selected) slot.monitored = true;
    monitoring = monitoring || slot.monitored;
  }
  // The timer is started only if it is not already running, so a second start does not reset its
  // phase.
  if (monitoring && !monitorTimer_->isActive()) monitorTimer_->start();
  ShowLineBudget();
}

// Takes a 0-based index; the axis is index + 1.
bool AxisNetworkWindow::FeedsAxis(int index) const { return Slot(index + 1).selected; }

// A file counts as loaded once it has at least one position, so an empty file is treated the same
// as no file.
bool AxisNetworkWindow::HasFile(int index) const { return !feed_->Data(index).positions.empty(); }

// A selected axis without a file of its own is not streamed; the status bar says which, while
// streaming is on.
void AxisNetworkWindow::ShowAxesWithoutFile() {
  // Axes are listed by number and joined with the translated separator. The note is cleared and
  // hidden whenever streaming is off or every selected axis has a file.
  QStringList missing;
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).selected && !HasFile(axis - 1)) missing << QString::number(axis);
  }
  const bool show = Streaming() && !missing.isEmpty();
  streamNote_->setText(show ? tr("未载入文件的轴不发送：轴%1").arg(missing.join(tr("、")))
                            : QString());
  streamNote_->setVisible(show);
}

// A new file can change both the missing-file note and the file period that AxisPeriodMs falls
// back on; ReadDrivePeriods redraws the budget.
void AxisNetworkWindow::AxisFileLoaded(int) {
  ShowAxesWithoutFile();
  ReadDrivePeriods();
}

// After the base handling, the reason replaces the queue-state cell in that axis's row (index +
// 1).
void AxisNetworkWindow::StreamStopped(int index, const QString& reason) {
  MultiAxisWindow::StreamStopped(index, reason);
  SetCell(index + 1, kColQueueState, reason);
}

// No probe before the feed: the feed's own first exchange asks the axis's drive, and a probe of
// the session's drive (another station) told nothing about it while costing a sixth of the
// line. The link thread takes the axes' ticks in turn.
void AxisNetworkWindow::FeedAxis(int index) {
  // The selection is re-read on every tick, so unticking a box stops feeding its axis from the
  // next tick without restarting the stream.
  RefreshSelection();
  if (!Slot(index + 1).selected || !HasFile(index)) return;
  // The station byte is the axis number, so index 0 feeds station 1.
  feed_->Tick(index, static_cast<std::uint8_t>(index + 1));
}

void AxisNetworkWindow::ShowFeed(int axis, const qlx::FeedStepResult& result) {
  // The feed reads the drive's period now and then: the budget follows a period changed since.
  const std::optional<int> period = feed_->State(axis - 1).periodMs;
  if (period && period != Slot(axis).drivePeriodMs) {
    Slot(axis).drivePeriodMs = period;
    ShowLineBudget();
  }
  // FeedCells gives optional texts, and a cell absent from this step keeps its last value.
  const qlx::ui::FeedCellTexts cells = qlx::ui::FeedCells(result);
  if (cells.status) SetCell(axis, kColQueueState, *cells.status);
  if (cells.waiting) SetCell(axis, kColQueueCount, *cells.waiting);
  if (cells.sentPosition) SetCell(axis, kColSentPosition, *cells.sentPosition);
  if (cells.sentSpeed) SetCell(axis, kColSentSpeed, *cells.sentSpeed);
}

// Ten drives each read every tick would ask more of the line than it carries (six exchanges a
// read): a tick reads one axis, the next monitored one after the last, so each axis's values
// refresh once per round of the selected axes. An axis no longer selected hides its line at
// once, which costs the line nothing.
void AxisNetworkWindow::MonitorNextAxis() {
  // Hiding runs on every tick, even when a read is pending, so an axis whose selected flag has
  // dropped loses its line within one tick.
  for (AxisSlot& slot : slots_) {
    if (slot.monitored && !slot.selected) slot.series->hide();
  }
  // Recomputed each tick because the monitored and selected flags it counts may have changed.
  ShowLineBudget();
  // The read asked last still waits for the line: the feed has it.
  if (session_.Thread().Pending(kMonitorKey)) return;
  // Round robin from the axis after monitorTurn_. With monitorTurn_ = 3 and only axes 2 and 5
  // eligible, step 1 gives axis 4 and step 2 gives axis 5, so axis 5 is read. The next tick starts
  // at 6 and wraps around to 2. A monitorTurn_ of 0 starts at axis 1. If no axis is eligible,
  // nothing is read.
  for (int step = 1; step <= kAxes; ++step) {
    const int axis = (monitorTurn_ + step - 1) % kAxes + 1;
    if (Slot(axis).monitored && Slot(axis).selected) {
      monitorTurn_ = axis;
      MonitorAxis(axis);
      return;
    }
  }
}

// No probe first: the read's own first exchange asks the axis's drive, and a probe of the
// session's drive (another station) would tell nothing about it.
void AxisNetworkWindow::MonitorAxis(int axis) {
  // Queued behind feed work under kMonitorKey. The result reaches ShowMonitor only if the axis is
  // still selected when it arrives, so a late reading cannot redraw an unticked axis.
  session_.CallWhenLineFree(
      qlx::ui::LineTurn::AfterFeed, this, kMonitorKey,
      [axis](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        // The feed mode is taken from the session settings at the time the read runs, not when it
        // was queued.
        return qlx::ReadMonitor(link, static_cast<std::uint8_t>(axis), settings.feed);
      },
      [this, axis](const qlx::MonitorReading& reading) {
        if (Slot(axis).selected) ShowMonitor(axis, reading);
      });
}

// Reads the check boxes themselves rather than the selected copy, so it works before any start.
void AxisNetworkWindow::ReadDrivePeriods() {
  std::vector<std::uint8_t> stations;
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).check->isChecked()) stations.push_back(static_cast<std::uint8_t>(axis));
  }
  // The note is redrawn at once from the periods known so far, and again when the reads return.
  ShowLineBudget();
  if (stations.empty()) return;
  using Periods = std::vector<std::pair<std::uint8_t, std::optional<int>>>;
  session_.Call(
      this, QString(),
      [stations](qlx::DriveLink& link, const qlx::SessionSettings&) {
        Periods periods;
        for (const std::uint8_t station : stations) {
          // The first word of the reply is taken as the period in ms.
          const auto pair = link.ReadPair(station, qlx::reg::kQlxPeriod, qlx::reg::kQlxPeriod);
          // An unanswered station yields nullopt, and its stored period is then left as it was.
          periods.emplace_back(station, pair ? std::optional<int>(pair->first) : std::nullopt);
        }
        return periods;
      },
      [this](const Periods& periods) {
        for (const auto& [station, period] : periods) {
          // Station numbers equal axis numbers, so Slot(station) is that axis's slot.
          if (period) Slot(station).drivePeriodMs = *period;
        }
        ShowLineBudget();
      });
}

// For example: a drive that answered 2 gives 2; a drive that was not read or answered 0, with a
// file header of 4, gives 4; if neither value is positive, the result is nullopt and the axis is
// left out of the budget.
std::optional<int> AxisNetworkWindow::AxisPeriodMs(int axis) const {
  const AxisSlot& slot = Slot(axis);
  if (slot.drivePeriodMs && *slot.drivePeriodMs > 0) return slot.drivePeriodMs;
  const int filePeriod = feed_->Data(axis - 1).headerPeriod;
  if (filePeriod > 0) return filePeriod;
  return std::nullopt;
}

// Counts only ticked axes that have a file and a known period. Monitoring is counted when any box
// is ticked or a monitored axis is still selected.
void AxisNetworkWindow::ShowLineBudget() {
  std::vector<int> periods;
  bool monitoring = false;
  for (int axis = 1; axis <= kAxes; ++axis) {
    const AxisSlot& slot = Slot(axis);
    const bool ticked = slot.check->isChecked();
    monitoring = monitoring || ticked || (slot.monitored && slot.selected);
    if (!ticked || !HasFile(axis - 1)) continue;
    if (const auto period = AxisPeriodMs(axis)) periods.push_back(*period);
  }
  const qlx::SessionSettings& settings = session_.Settings();
  qlx::axes::AxesOnLine axes;
  axes.periodsMs = periods;
  axes.feed = settings.feed;
  axes.queueWriteMode = settings.queueWriteMode;
  axes.burst = qlx::ui::kSharedFeedBatch;
  axes.monitorReadsPerSecond = monitoring ? kMonitorReadsPerSecond : 0;
  const qlx::axes::LineDemand demand = qlx::axes::DemandOf(axes);
  bool numeric = false;
  // Baud rate from the parameter table text; text that is not a number, or is zero, falls back to
  // the default baud text.
  std::uint32_t baud =
      QString::fromStdString(session_.Texts().Text(qlx::param_row::kBaudRate)).toUInt(&numeric);
  if (!numeric || baud == 0) baud = QString::fromUtf8(qlx::kDefaultBaudText).toUInt();
  // Line capacity comes from the link's typical answer time at that baud rate. Judge then sorts
  // the demand into Carries, FeedShort (the drive queues will starve), or the remaining case (the
  // feed goes first and the monitor refreshes more slowly).
  const double line = qlx::axes::LineExchangesPerSecond(session_.Link().TypicalAnswerTime(), baud);
  const qlx::axes::LineVerdict verdict = qlx::axes::Judge(demand, line);
  QString text;
  // Figures are rounded to whole numbers, so 412.6 shows as 413.
  const auto whole = [](double value) { return QString::number(std::lround(value)); };
  // With no ticked axis that has a known period there is no note, whatever the verdict.
  if (periods.empty() || verdict == qlx::axes::LineVerdict::Carries) {
    text.clear();
  } else if (verdict == qlx::axes::LineVerdict::FeedShort) {
    text =
        tr("所选周期每秒约需%1次通信（送点%2次，监视%3次），线路每秒约能%4次：驱动器队列会断流。")
            .arg(whole(demand.Total()), whole(demand.feedExchanges), whole(demand.monitorExchanges),
                 whole(line));
  } else {
    text = tr("所选周期每秒约需%1次通信（送点%2次，监视%3次），线路每秒约能%4次：送点优先，"
              "各轴的监视值刷新会变慢。")
               .arg(whole(demand.Total()), whole(demand.feedExchanges),
                    whole(demand.monitorExchanges), whole(line));
  }
  // The text is set only when it changes, so the wrapped label is not relaid on every monitor
  // tick.
  if (budgetNote_->text() != text) budgetNote_->setText(text);
  budgetNote_->setVisible(!text.isEmpty());
}

// Every value present goes to its cell even when the reading is partial. Only a complete reading
// is recorded, shows the line and redraws it.
void AxisNetworkWindow::ShowMonitor(int axis, const qlx::MonitorReading& reading) {
  const qlx::MonitorValues& values = reading.values;
  AxisSlot& slot = Slot(axis);
  slot.samples.MakeRoom();
  if (values.setPosition) SetCell(axis, kColSetPosition, QString::number(*values.setPosition));
  if (values.actualPosition) {
    SetCell(axis, kColActualPosition, QString::number(*values.actualPosition));
    // Only the actual position enters the sample history that the chart draws.
    slot.samples.Append(*values.actualPosition);
  }
  if (values.setSpeed) SetCell(axis, kColSetSpeed, Rpm(*values.setSpeed));
  if (values.actualSpeed) SetCell(axis, kColActualSpeed, Rpm(*values.actualSpeed));
  if (values.queueHead) SetCell(axis, kColQueueHead, QString::number(*values.queueHead));
  if (values.queueTail) SetCell(axis, kColQueueTail, QString::number(*values.queueTail));
  // A partial reading stops here: nothing is recorded and the chart is not updated, but the cells
  // written above keep their new values.
  if (!values.Complete()) return;
  recording_->Record(reading.takenAt, static_cast<std::uint8_t>(axis), values);
  slot.series->show();
  DrawAxis(axis);
  // Without a queue state, the state and count cells keep their last text.
  if (!reading.queueState) return;
  // A state with no known text leaves the state cell as it was, but the count below is still
  // written.
  if (const auto text = qlx::QueueStateText(*reading.queueState)) {
    SetCell(axis, kColQueueState, qlx::ui::WindowText(*text));
  }
  SetCell(axis, kColQueueCount,
          QString::number(qlx::QueuedPoints(*values.queueHead, *values.queueTail)));
}

void AxisNetworkWindow::DrawAxis(int axis) {
  // While paused, ShowMonitor keeps adding to the history, and RedrawChart draws it later.
  if (chartView_->Paused()) return;
  AxisSlot& slot = Slot(axis);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(slot.samples.Size()));
  for (std::size_t i = 0; i < slot.samples.Size(); ++i) {
    points.append(QPointF(static_cast<double>(i), slot.samples[i]));
  }
  slot.series->replace(points);
  RescalePositionAxis();
}

void AxisNetworkWindow::RedrawChart() {
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).series->isVisible()) DrawAxis(axis);
  }
}

void AxisNetworkWindow::RescalePositionAxis() {
  // The user's zoom or pan holds until the view is reset.
  if (chartView_->Zoomed()) return;
  // The position axis follows the visible lines, with a little room above and below.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const AxisSlot& slot : slots_) {
    if (!slot.series->isVisible()) continue;
    for (const QPointF& point : slot.series->points()) {
      low = std::min(low, point.y());
      high = std::max(high, point.y());
    }
  }
  // With no visible point, low stays at +inf above high at -inf, and the axis keeps its range.
  if (low > high) return;
  const double span = high - low;
  // The padding is 5% of the span. A flat set pads by 5% of its absolute value, but at least 1:
  // all points at 1000 give 950..1050, and all at 0 give -1..1, before SetNiceRange rounds the
  // range.
  const double pad = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.05);
  qlx::ui::SetNiceRange(*leftAxis_, low - pad, high + pad);
}

// Row is the 1-based axis (row 0 holds the headings); BuildGrid created an item for every row and
// column.
void AxisNetworkWindow::SetCell(int row, int column, const QString& text) {
  grid_->item(row, column)->setText(text);
}
