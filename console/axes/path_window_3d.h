// The 3D window: three drives at stations 1 (X), 2 (Y) and 3 (Z), each streaming its own
// speed-position file, and a 3D view of the latest 100 actual positions of all three.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "console/axes/axis_feed.h"
#include "console/axes/path3d_view.h"
#include "console/axes/position_history.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/stream_feed.h"

class QPushButton;
class QTimer;

namespace qlx::ui {
class RunAnalysisWindow;
class StreamTrace;
}  // namespace qlx::ui

// Formerly CC3DDlg.
class PathWindow3D : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPathPoints = 100;

  // Every exchange runs on `link`'s thread.
  PathWindow3D(qlx::ui::ConsoleSession& session, QWidget* parent);
  // With a view of the caller's choice (tests pass a recording one).
  PathWindow3D(qlx::ui::ConsoleSession& session, std::unique_ptr<qlx::axes::Path3DView> view,
               QWidget* parent);
  ~PathWindow3D() override;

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

 private:
  void OnToggleStreaming();
  void OnRun();
  // Every tick and the streaming button need station 1 answering a probe (on the link thread).
  void HistoryTick();
  void RefreshView();

  qlx::ui::ConsoleSession& session_;
  std::unique_ptr<qlx::axes::Path3DView> view_;
  qlx::ui::StreamFeed* feed_ = nullptr;
  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  std::array<qlx::axes::PositionHistory<std::int32_t>, 3> histories_{
      {{kPathPoints, 0}, {kPathPoints, 0}, {kPathPoints, 0}}};
  QPushButton* streamButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QTimer* historyTimer_ = nullptr;
  std::array<QTimer*, 3> feedTimers_{};
  qlx::ui::DialogHooks hooks_ = qlx::ui::DialogHooks::Dialogs();
};
