// The 3D window: three drives at stations 1 (X), 2 (Y) and 3 (Z), each streaming its own
// speed-position file, and a 3D view of the latest 100 actual positions of all three.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "console/axes/multi_axis_window.h"
#include "console/axes/path3d_view.h"
#include "console/axes/position_history.h"

class QTimer;

namespace qlx::ui {
class RunAnalysisWindow;
class StreamTrace;
}  // namespace qlx::ui

class PathWindow3D : public qlx::axes::MultiAxisWindow {
  Q_OBJECT

 public:
  static constexpr int kPathPoints = 100;

  // Every exchange runs on the session's link thread.
  PathWindow3D(qlx::ui::ConsoleSession& session, QWidget* parent);
  // With a view of the caller's choice (tests pass a recording one).
  PathWindow3D(qlx::ui::ConsoleSession& session, std::unique_ptr<qlx::axes::Path3DView> view,
               QWidget* parent);
  ~PathWindow3D() override;

  bool HistoryTimerActive() const;
  bool FeedTimersActive() const;

 private:
  // The streaming button needs station 1 answering a probe (on the link thread).
  void OnToggleStreaming();
  // Every tick needs station 1 answering a probe (on the link thread).
  void Watch() override;
  void RefreshView();

  std::unique_ptr<qlx::axes::Path3DView> view_;
  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  std::array<qlx::axes::PositionHistory<std::int32_t>, 3> histories_{
      {{kPathPoints, 0}, {kPathPoints, 0}, {kPathPoints, 0}}};
  QTimer* historyTimer_ = nullptr;
};
