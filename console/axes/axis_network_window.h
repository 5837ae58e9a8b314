// The axis network window: up to ten drives on one bus, axis k being the drive at station k.
// Each selected axis streams its own speed-position file into its drive's queue (1 ms feed
// timer; an axis without a file is not streamed, and the status bar names it), shows its drive's
// values in one grid row and its actual position as one coloured line of a shared chart. The
// monitor (100 ms timer) reads one axis a tick, the axes in turn, in the line's spare time: the
// drives share one line, and the feed goes first. Before a start the window says when the
// chosen periods need more of the line than it carries. "QLX启动" hands the run-state menu to
// the main window with every drive addressed; Escape stops every drive at once.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "console/axes/axis_colours.h"
#include "console/axes/multi_axis_window.h"
#include "console/axes/position_history.h"
#include "console/run/monitor_values.h"
#include "console/run/queue_feeder.h"
#include "console/run/speed_position_file.h"

namespace qlx::ui {
class ExploreChartView;
class RecordingControl;
class RunAnalysisWindow;
class StreamTrace;
}  // namespace qlx::ui

class ColourLabel;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QTimer;
class QValueAxis;

class AxisNetworkWindow : public qlx::axes::MultiAxisWindow {
  Q_OBJECT

 public:
  static constexpr int kAxes = qlx::axes::kAxisCount;
  static constexpr int kChartSamples = 200;

  // Grid columns; row k (1..10) is axis k, row 0 the headers.
  enum Column {
    kColId,
    kColSetPosition,
    kColActualPosition,
    kColSetSpeed,
    kColActualSpeed,
    kColSentPosition,
    kColSentSpeed,
    kColQueueHead,
    kColQueueTail,
    kColQueueCount,
    kColQueueState,
    kColumns
  };

  // Every exchange runs on the session's link thread.
  AxisNetworkWindow(qlx::ui::ConsoleSession& session, QWidget* parent);
  ~AxisNetworkWindow() override;

  // The file axis 1..10 streams. Widgets are found by their object names; in the chart view
  // "positions", axis k's line is the series "axisSeries<k>", drawn on the axis "positionAxis".
  const qlx::SpeedPositionData& AxisData(int axis) const { return feed_->Data(axis - 1); }
  // Recording of every selected axis's monitor readings ("开始记录…" in the file menu).
  qlx::ui::RecordingControl& Recording() const { return *recording_; }
  bool FeedTimerActive(int axis) const { return MultiAxisWindow::FeedTimerActive(axis - 1); }
  // The monitor runs and takes axis 1..10 in its turn.
  bool MonitorTimerActive(int axis) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct AxisSlot {
    QCheckBox* check = nullptr;
    ColourLabel* swatch = nullptr;
    QPushButton* fileButton = nullptr;
    QLineSeries* series = nullptr;
    bool selected = false;             // the check box as last read
    bool monitored = false;            // selected at a start: the monitor takes it in its turn
    std::optional<int> drivePeriodMs;  // the drive's QLX period as last read
    qlx::axes::PositionHistory<double> samples{kChartSamples, kChartSamples};
  };

  AxisSlot& Slot(int axis) { return slots_.at(static_cast<std::size_t>(axis - 1)); }
  const AxisSlot& Slot(int axis) const { return slots_.at(static_cast<std::size_t>(axis - 1)); }

  QWidget* BuildAxisRow();
  void BuildGrid();
  void BuildChart();

  void OnToggleStreaming();
  void RefreshSelection();
  bool FeedsAxis(int index) const override;
  void FeedAxis(int index) override;
  void StreamStopped(int index, const QString& reason) override;
  void HooksChanged() override;
  void AxisFileLoaded(int index) override;
  bool HasFile(int index) const;
  void ShowAxesWithoutFile();
  // One monitor tick: the next monitored axis after the one read last.
  void MonitorNextAxis();
  void MonitorAxis(int axis);
  // The QLX period of every ticked axis's drive, read for the line budget.
  void ReadDrivePeriods();
  // Ms per point the drive of `axis` consumes: its QLX period, else its file's.
  std::optional<int> AxisPeriodMs(int axis) const;
  // Says when the ticked axes need more of the line than it carries (hidden otherwise).
  void ShowLineBudget();
  void ShowFeed(int axis, const qlx::FeedStepResult& result);
  void ShowMonitor(int axis, const qlx::MonitorReading& reading);
  // The axis's line from its samples, unless the chart is paused.
  void DrawAxis(int axis);
  // Every shown line again, when the chart's live view comes back.
  void RedrawChart();
  void RescalePositionAxis();
  void SetCell(int row, int column, const QString& text);

  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  std::array<AxisSlot, kAxes> slots_;
  QTableWidget* grid_ = nullptr;
  qlx::ui::ExploreChartView* chartView_ = nullptr;
  qlx::ui::RecordingControl* recording_ = nullptr;
  QLabel* recordingLabel_ = nullptr;
  QLabel* streamNote_ = nullptr;
  QLabel* budgetNote_ = nullptr;
  QTimer* monitorTimer_ = nullptr;
  int monitorTurn_ = 0;  // the axis the monitor read last
  QValueAxis* bottomAxis_ = nullptr;
  QValueAxis* leftAxis_ = nullptr;
};
