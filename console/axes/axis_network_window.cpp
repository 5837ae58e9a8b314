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
#include <limits>

#include "common/protocol/drive_protocol.h"
#include "common/rgb_qcolor.h"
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

constexpr int kFeedIntervalMs = 1;
constexpr int kMonitorIntervalMs = 100;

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

const QColor kHeaderBackground(160, 160, 160);
const QColor kAxisNumberBackground(200, 200, 240);

QString Rpm(double value) { return QString::number(value, 'f', 1); }

}  // namespace

AxisNetworkWindow::AxisNetworkWindow(qlx::ui::ConsoleSession& session, QWidget* parent)
    : MultiAxisWindow(session, QStringLiteral("axes"), kAxes, kFeedIntervalMs, parent) {
  setWindowTitle(tr("组网"));
  // Escape stops every drive on the bus without asking first: this is the stop for all axes.
  new qlx::ui::ConsoleKeyFilter(this, session_, qlx::ui::StopEveryDrive);
  connect(feed_, &qlx::ui::StreamFeed::fed, this,
          [this](int index, const qlx::FeedStepResult& result) { ShowFeed(index + 1, result); });
  // Each streamed axis is traced, and its run analysed when streaming stops.
  trace_ = new qlx::ui::StreamTrace(session_, *feed_, QStringLiteral("axes"), this);
  connect(trace_, &qlx::ui::StreamTrace::finished, this,
          [this](const std::shared_ptr<const qlx::ui::TracedRun>& run) {
            QStringList names;
            for (const qlx::ui::TracedAxisRun& axis : run->axes) {
              names << tr("轴%1").arg(axis.drive.station);
            }
            qlx::ui::ShowRunAnalysis(this, analysis_, hooks_, run, names, windowTitle(), false);
          });
  connect(feed_, &qlx::ui::StreamFeed::stopped, trace_, &qlx::ui::StreamTrace::End);

  auto* axisRow = BuildAxisRow();
  BuildChart();
  BuildGrid();

  connect(StreamButton(), &QPushButton::clicked, this, &AxisNetworkWindow::OnToggleStreaming);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(StreamButton());
  buttons->addWidget(RunButton());

  recording_ = new qlx::ui::RecordingControl(this);
  recordingLabel_ = new QLabel(this);
  recordingLabel_->setObjectName(QStringLiteral("recordingLabel"));
  recordingLabel_->hide();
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

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(axisRow);
  layout->addWidget(chartView_, 3);
  layout->addWidget(grid_, 2);
  layout->addLayout(buttons);
  layout->addWidget(statusBar);

  for (int axis = 1; axis <= kAxes; ++axis) {
    AxisSlot& slot = Slot(axis);
    slot.monitorTimer = new QTimer(this);
    slot.monitorTimer->setInterval(kMonitorIntervalMs);
    connect(slot.monitorTimer, &QTimer::timeout, this, [this, axis] { MonitorAxis(axis); });
  }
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
    // While streaming, the feed ticks read the boxes anyway; the note follows them at once.
    connect(slot.check, &QCheckBox::toggled, this, [this] {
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
    connect(slot.fileButton, &QPushButton::clicked, this, [this, axis] { LoadAxisFile(axis - 1); });
    auto* controls = new QHBoxLayout;
    controls->addWidget(slot.check);
    controls->addWidget(slot.swatch);
    controls->addWidget(slot.fileButton);
    layout->addLayout(controls, (axis - 1) / kAxesPerLine, (axis - 1) % kAxesPerLine);
  }
  layout->setColumnStretch(kAxesPerLine, 1);
  return row;
}

void AxisNetworkWindow::HooksChanged() {
  chartView_->SetHooks(hooks_);
  recording_->SetHooks(hooks_);
}

void AxisNetworkWindow::BuildGrid() {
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
  connect(chartView_, &qlx::ui::ExploreChartView::liveViewRestored, this,
          &AxisNetworkWindow::RedrawChart);
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setMinimumHeight(200);
}

bool AxisNetworkWindow::MonitorTimerActive(int axis) const {
  return Slot(axis).monitorTimer->isActive();
}

void AxisNetworkWindow::RefreshSelection() {
  for (AxisSlot& slot : slots_) slot.selected = slot.check->isChecked();
}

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
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).selected && HasFile(axis - 1)) {
      traced.push_back({axis - 1, static_cast<std::uint8_t>(axis)});
    }
  }
  trace_->Begin(traced, session_.Settings().DriveAddressByte());
  for (AxisSlot& slot : slots_) {
    if (slot.selected) slot.monitorTimer->start();
  }
}

bool AxisNetworkWindow::FeedsAxis(int index) const { return Slot(index + 1).selected; }

bool AxisNetworkWindow::HasFile(int index) const { return !feed_->Data(index).positions.empty(); }

// A selected axis without a file of its own is not streamed; the status bar says which, while
// streaming is on.
void AxisNetworkWindow::ShowAxesWithoutFile() {
  QStringList missing;
  for (int axis = 1; axis <= kAxes; ++axis) {
    if (Slot(axis).selected && !HasFile(axis - 1)) missing << QString::number(axis);
  }
  const bool show = Streaming() && !missing.isEmpty();
  streamNote_->setText(show ? tr("未载入文件的轴不发送：轴%1").arg(missing.join(tr("、")))
                            : QString());
  streamNote_->setVisible(show);
}

void AxisNetworkWindow::AxisFileLoaded(int) { ShowAxesWithoutFile(); }

void AxisNetworkWindow::StreamStopped(int index, const QString& reason) {
  MultiAxisWindow::StreamStopped(index, reason);
  SetCell(index + 1, kColQueueState, reason);
}

// No probe before the feed: the feed's own first exchange asks the axis's drive, and a probe of
// the session's drive (another station) told nothing about it while costing a sixth of the
// line. The link thread takes the axes' ticks in turn.
void AxisNetworkWindow::FeedAxis(int index) {
  RefreshSelection();
  if (!Slot(index + 1).selected || !HasFile(index)) return;
  feed_->Tick(index, static_cast<std::uint8_t>(index + 1));
}

void AxisNetworkWindow::ShowFeed(int axis, const qlx::FeedStepResult& result) {
  const qlx::ui::FeedCellTexts cells = qlx::ui::FeedCells(result);
  if (cells.status) SetCell(axis, kColQueueState, *cells.status);
  if (cells.waiting) SetCell(axis, kColQueueCount, *cells.waiting);
  if (cells.sentPosition) SetCell(axis, kColSentPosition, *cells.sentPosition);
  if (cells.sentSpeed) SetCell(axis, kColSentSpeed, *cells.sentSpeed);
}

// Every tick starts with a probe of the drive at the session's drive address, as the window's
// ticks always did; the values read are those of the axis's own drive.
void AxisNetworkWindow::MonitorAxis(int axis) {
  AxisSlot& slot = Slot(axis);
  if (!slot.selected) {
    slot.series->hide();
    return;
  }
  session_.Call(
      this, QStringLiteral("axes.monitor.%1").arg(axis),
      [axis](qlx::DriveLink& link, const qlx::SessionSettings& settings) {
        return qlx::ProbeAndReadMonitor(link, settings.DriveAddressByte(),
                                        static_cast<std::uint8_t>(axis), settings.feed);
      },
      [this, axis](const std::optional<qlx::MonitorReading>& reading) {
        if (reading) ShowMonitor(axis, *reading);
      });
}

void AxisNetworkWindow::ShowMonitor(int axis, const qlx::MonitorReading& reading) {
  const qlx::MonitorValues& values = reading.values;
  AxisSlot& slot = Slot(axis);
  slot.samples.MakeRoom();
  if (values.setPosition) SetCell(axis, kColSetPosition, QString::number(*values.setPosition));
  if (values.actualPosition) {
    SetCell(axis, kColActualPosition, QString::number(*values.actualPosition));
    slot.samples.Append(*values.actualPosition);
  }
  if (values.setSpeed) SetCell(axis, kColSetSpeed, Rpm(*values.setSpeed));
  if (values.actualSpeed) SetCell(axis, kColActualSpeed, Rpm(*values.actualSpeed));
  if (values.queueHead) SetCell(axis, kColQueueHead, QString::number(*values.queueHead));
  if (values.queueTail) SetCell(axis, kColQueueTail, QString::number(*values.queueTail));
  if (!values.Complete()) return;
  recording_->Record(reading.takenAt, static_cast<std::uint8_t>(axis), values);
  slot.series->show();
  DrawAxis(axis);
  if (!reading.queueState) return;
  if (const auto text = qlx::QueueStateText(*reading.queueState)) {
    SetCell(axis, kColQueueState, qlx::ui::WindowText(*text));
  }
  SetCell(axis, kColQueueCount,
          QString::number(qlx::QueuedPoints(*values.queueHead, *values.queueTail)));
}

void AxisNetworkWindow::DrawAxis(int axis) {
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
  if (low > high) return;
  const double span = high - low;
  const double pad = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.05);
  qlx::ui::SetNiceRange(*leftAxis_, low - pad, high + pad);
}

void AxisNetworkWindow::SetCell(int row, int column, const QString& text) {
  grid_->item(row, column)->setText(text);
}
