// The 2D window: two drives at stations 1 (X) and 2 (Y), each streaming its own speed-position
// file, and a dot plot of the last 100 actual positions of both as an X-Y path.
#pragma once

#include "console/axes/multi_axis_window.h"
#include "console/axes/position_history.h"

class CurvePlot;
class QTimer;

namespace qlx::ui {
class RunAnalysisWindow;
class StreamTrace;
}  // namespace qlx::ui

class PathWindow2D : public qlx::axes::MultiAxisWindow {
  Q_OBJECT

 public:
  static constexpr int kPathPoints = 100;

  // Every exchange runs on the session's link thread.
  PathWindow2D(qlx::ui::ConsoleSession& session, QWidget* parent);
  ~PathWindow2D() override;

  bool HistoryTimerActive() const;
  bool FeedTimersActive() const { return FeedTimerActive(0) && FeedTimerActive(1); }

 private:
  void OnToggleStreaming();
  // Every tick needs station 1 answering a probe (on the link thread).
  void Watch() override;
  void RefillPlot();

  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  qlx::axes::PositionHistory<double> xHistory_{kPathPoints, kPathPoints};
  qlx::axes::PositionHistory<double> yHistory_{kPathPoints, kPathPoints};
  CurvePlot* plot_ = nullptr;
  QTimer* historyTimer_ = nullptr;
};
