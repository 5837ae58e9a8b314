// The 2D window: two drives at stations 1 (X) and 2 (Y), each streaming its own speed-position
// file, and a dot plot of the last 100 actual positions of both as an X-Y path.
#pragma once

#include <QWidget>
#include <array>

#include "console/axes/axis_feed.h"
#include "console/axes/position_history.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/stream_feed.h"

class CurvePlot;
class QPushButton;
class QTimer;

namespace qlx::ui {
class RunAnalysisWindow;
class StreamTrace;
}  // namespace qlx::ui

// Formerly CCircleDlg.
class PathWindow2D : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPathPoints = 100;

  // Every exchange runs on `link`'s thread.
  PathWindow2D(qlx::ui::ConsoleSession& session, QWidget* parent);
  ~PathWindow2D() override;

  // The dialogs the window asks and tells through (the real ones unless replaced).
  void SetHooks(qlx::ui::DialogHooks hooks) { hooks_ = std::move(hooks); }

  bool Streaming() const { return feed_->Streaming(); }
  qlx::axes::AxisFeedView Axis(int index) const {
    return {feed_->Data(index), feed_->State(index)};
  }
  bool HistoryTimerActive() const;
  bool FeedTimersActive() const;

 signals:
  // DriveAddress is now 255: the main window pops up its run-state menu.
  void runStateMenuRequested();
  // The window was closed: the main window starts its own timers again.
  void mainTimersRestartRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnToggleStreaming();
  void OnRun();
  // Every tick needs station 1 answering a probe (on the link thread).
  void HistoryTick();
  void RefillPlot();

  qlx::ui::ConsoleSession& session_;
  qlx::ui::StreamFeed* feed_ = nullptr;
  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  qlx::axes::PositionHistory<double> xHistory_{kPathPoints, kPathPoints};
  qlx::axes::PositionHistory<double> yHistory_{kPathPoints, kPathPoints};
  CurvePlot* plot_ = nullptr;
  QPushButton* streamButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QTimer* historyTimer_ = nullptr;
  std::array<QTimer*, 2> feedTimers_{};
  qlx::ui::DialogHooks hooks_ = qlx::ui::DialogHooks::Dialogs();
};
