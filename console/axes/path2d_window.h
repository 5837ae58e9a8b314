// The 2D window: two drives at stations 1 (X) and 2 (Y), each streaming its own speed-position
// file, and a dot plot of the last 100 actual positions of both as an X-Y path.
#pragma once

#include <QWidget>
#include <array>

#include "axis_feed.h"
#include "link_thread.h"
#include "position_history.h"
#include "stream_feed.h"

class CCurveCtrl;
class QPushButton;
class QTimer;

class CCircleDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPathPoints = 100;

  // Every exchange runs on `link`'s thread.
  CCircleDlg(qlx::ui::LinkThread& link, QWidget* parent);
  ~CCircleDlg() override;

  CCurveCtrl* Plot() const { return plot_; }
  QPushButton* StreamButton() const { return streamButton_; }
  QPushButton* RunButton() const { return runButton_; }
  bool Streaming() const { return feed_->streaming(); }
  qlx::axes::AxisFeedView Axis(int index) const {
    return {feed_->data(index), feed_->state(index)};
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

  qlx::ui::LinkThread& link_;
  qlx::ui::StreamFeed* feed_ = nullptr;
  qlx::axes::PositionHistory<double> xHistory_{kPathPoints, kPathPoints};
  qlx::axes::PositionHistory<double> yHistory_{kPathPoints, kPathPoints};
  CCurveCtrl* plot_ = nullptr;
  QPushButton* streamButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QTimer* historyTimer_ = nullptr;
  std::array<QTimer*, 2> feedTimers_{};
};
