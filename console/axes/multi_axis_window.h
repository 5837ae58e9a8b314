// What the three multi-axis windows (axis network, 2D and 3D path) share: each streams its own
// speed-position file per axis into the drive at station axis + 1 (one feed timer per axis),
// loads an axis's file through the file dialog, offers the streaming button and "QLX启动" (the
// run-state menu for every drive), and asks the main window for its run-state menu and to take
// the line again. The console puts them beside the main window through these signals.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "console/axes/axis_feed.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/stream_feed.h"

class QPushButton;
class QTimer;

namespace qlx::axes {

// The feed timers' interval of the path windows (2D and 3D).
inline constexpr int kPathFeedIntervalMs = 5;

class MultiAxisWindow : public QWidget {
  Q_OBJECT

 public:
  ~MultiAxisWindow() override;

  // The dialogs the window asks and tells through (the real ones unless replaced).
  void SetHooks(ui::DialogHooks hooks);

  bool Streaming() const { return feed_->Streaming(); }
  // Axis `index` (0-based; station index + 1): its trajectory and feed state.
  AxisFeedView Axis(int index) const { return {feed_->Data(index), feed_->State(index)}; }
  bool FeedTimerActive(int index) const;

 signals:
  // "QLX启动": the main window pops up its run-state menu and writes the choice to every drive
  // (address 255); the console's drive address is not changed.
  void runStateMenuRequested();
  // The window was closed and hands the line back to the main window. Its own streaming and
  // timers go on while it is hidden.
  void lineHandedBack();

 protected:
  void closeEvent(QCloseEvent* event) override;

  // `name` keeps the link-thread keys of the windows apart; every axis gets a feed timer of
  // `feedIntervalMs`. The window's widgets are its own: it places StreamButton() and RunButton().
  MultiAxisWindow(ui::ConsoleSession& session, const QString& name, int axes, int feedIntervalMs,
                  QWidget* parent);

  int AxisCount() const { return static_cast<int>(feedTimers_.size()); }
  QPushButton* StreamButton() const { return streamButton_; }
  QPushButton* RunButton() const { return runButton_; }
  // A timer of the window's own that calls Watch() every 100 ms (the monitor or path history).
  QTimer* MakeWatchTimer();

  // Asks for a speed-position file and reads it into axis `index`; a file with text that is not
  // a number, or one too large, is named in a message.
  void LoadAxisFile(int index);

  // Flips streaming and the button's caption; on, the feed timers of the axes FeedsAxis() names
  // start, off, every feed timer stops. True when streaming is now on.
  bool ToggleStreaming();

  // Which axes streaming starts feeding: every axis unless the window says otherwise.
  virtual bool FeedsAxis(int index) const;
  // One feed tick of axis `index` (its drive at station index + 1).
  virtual void FeedAxis(int index);
  // The tick of the timer MakeWatchTimer() made.
  virtual void Watch() {}
  // The link stopped the stream (`reason` says why); the button and the feed timers are reset.
  virtual void StreamStopped(int index, const QString& reason);
  // The hooks changed (for the window's own dialogs: charts, recordings).
  virtual void HooksChanged() {}
  // A file was read into axis `index`.
  virtual void AxisFileLoaded(int index);

  ui::ConsoleSession& session_;
  ui::StreamFeed* feed_ = nullptr;
  ui::DialogHooks hooks_ = ui::DialogHooks::Dialogs();

 private:
  void OnRun();

  std::vector<QTimer*> feedTimers_;
  QPushButton* streamButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
};

}  // namespace qlx::axes
