// The console's main window: channel selection and live chart, value grid, loading a
// trajectory, the run-state menu, streaming and flash download, the status bar, and the menus
// that open the other windows and the trajectory editor.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QMargins>
#include <QString>

#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/status_text.h"
#include "console/main/monitor_history.h"
#include "console/run/monitor_values.h"
#include "console/run/queue_feeder.h"
#include "console/run/run_state.h"
#include "console/run/speed_position_file.h"
#include "console/ui/console_settings.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/sys_config.h"
#include "platform/qt/serial_ports.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTimer;

namespace qlx::ui {
class FlashDownloadJob;
class RunAnalysisWindow;
class StreamTrace;
struct TracedRun;
class LinkThread;
class RecordingControl;
class StreamFeed;
class MonitorChart;
class LanguageMenu;
class QlxStatusBar;
class ValueGrid;
}  // namespace qlx::ui

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Talks to the drives through `session` (which must outlive it), reads SysConfig.ini (a
  // message names the file when it is missing or incomplete) into it and the serial ports, and
  // 100 ms after it is constructed says that the parameter window and the control panel are due
  // (startupWindowsDue).
  explicit MainWindow(qlx::ui::ConsoleSession& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The dialogs the window asks and tells through (the real ones unless replaced).
  void SetHooks(qlx::ui::DialogHooks hooks);

  // The serial ports found when the window was built (the parameter window's drop-down).
  const std::vector<qlx::platform::SerialPortEntry>& SerialPorts() const { return comPortList_; }

  // A window opened beside this one: its written place (from this window's client area and
  // the window's minimum size), kept on the screen.
  using PlaceRule = std::function<QRect(const QRect& client, const QSize& minimum)>;
  void PlaceSecondary(QWidget* window, PlaceRule place);
  // The start-up windows beside this one (the control panel left, the parameter window right),
  // all three moved on the screen as needed.
  void ArrangeStartupWindows(QWidget* controlPanel, QWidget* paramWindow);

  // What the window holds. Its widgets, timers and menus are found by object name: partsBar,
  // valueGrid, monitorChart, channel1Combo, channel2Combo, loadButton, runStateButton,
  // streamButton, flashButton, monitorTimer, linkTimer, feedTimer, startupTimer, fileMenu,
  // languageChoice.
  const qlx::MonitorHistory& History() const { return history_; }
  const qlx::SpeedPositionData& Trajectory() const { return trajectory_; }
  const qlx::FeederState& Feeder() const;
  // Monitoring was running and a multi-axis window stopped it.
  bool MonitoringPaused() const { return monitoringPaused_; }
  // The console's session with the drives, handed to every window.
  qlx::ui::ConsoleSession& Session() const { return session_; }
  int Channel1() const { return settings_.channel1; }
  // Recording of the monitor readings ("开始记录…" in the file menu).
  qlx::ui::RecordingControl& Recording() const { return *recording_; }
  // A trajectory file named on the command line: loaded as by the Load button, and a file
  // that is not there is said so.
  void OpenFile(const QString& file);
  // The file menu's recent trajectory files, newest first.
  const std::vector<std::string>& RecentFiles() const { return consoleSettings_.recentFiles; }

 public slots:
  void loadTrajectory();
  // Loads `file` as the Load button does after its dialog, and remembers it among the recent
  // files when it could be read.
  void loadTrajectoryFile(const QString& file);
  void popUpRunStateMenu();
  // The multi-axis windows' "QLX启动": the same menu, its choice written to every drive
  // (address 255); the console's own drive address stays as it is.
  void popUpBroadcastRunStateMenu();
  void writeRunState(qlx::RunState state);
  void writeRunStateTo(std::uint8_t station, qlx::RunState state);
  void toggleStreaming();
  void downloadToFlash();
  void startPlotwick();
  void showAbout();
  void setStatusPart(int part, const QString& text, const QColor& colour);
  void showStatus(const qlx::StatusText& status);
  // The main timers: monitor (100 ms), link and enable state (200 ms) and feed (5 ms). While
  // they are stopped the grid and chart show their last values greyed.
  void startMainTimers();
  void stopMainTimers();
  // A multi-axis window takes the link: the timers stop, and the window says that monitoring
  // is paused until they start again. `user` names the window.
  void pauseMonitoring(const QString& user);
  // The multi-axis windows handed the link back: a pause ends and the timers start again; when
  // nothing was paused (no link yet, or a disconnect), nothing starts.
  void resumeMonitoring();
  // The control panel's feed choice, kept in the console's own settings.
  void setFeedMode(qlx::FeedMode mode);

 signals:
  // The window has saved its settings and closed; the program ends.
  void closed();
  // 100 ms after the window was built: the parameter window and the control panel open.
  void startupWindowsDue();
  // The menus ask for a window to open, or to close when it is shown.
  void paramWindowToggleRequested();
  void controlPanelToggleRequested();
  void axisNetworkWindowToggleRequested();
  void path2dWindowToggleRequested();
  void path3dWindowToggleRequested();
  void flashDownloadFinished(bool succeeded);
  // The link found the port gone (device unplugged, simulator stopped).
  void portLost();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets();
  void BuildMenus();
  void FillRecentFiles();
  void ApplyChannelSelections();
  QRect ClientRectOnScreen() const;
  // The screen area windows may take (without panels and docks).
  QRect AvailableArea() const;
  // Makes each status-bar part wide enough for every text it may show.
  void ShowStatusPartTexts();
  void SetMonitorLive(bool live);
  void ShowRunStateOutcome(qlx::RunState state, std::uint8_t station, bool confirmed);
  void ShowEmergencyStopOutcome(bool answered);
  void ShowRefusedAddress(const std::string& text);
  void ShowBroadcastAddress();

  void MonitorTick();
  void LinkStateTick();
  void FeedTick();

  void OnFlashFinished(bool succeeded, const QString& messageBox);
  // The limits a loaded trajectory asks of the drive (qlxctl check), against the QLX period and
  // motion mode the drive holds when it is connected, else the file's own period: violations
  // are named in a message before the stream starts; streaming stays possible.
  void CheckLoadedLimits();
  // A traced stream is complete: its analysis in the run analysis window.
  void ShowRunAnalysis(const std::shared_ptr<const qlx::ui::TracedRun>& run);
  void ShowFeedResult(const qlx::FeedStepResult& step);
  void ShowMonitorReading(const qlx::MonitorReading& reading, std::uint8_t station);

  qlx::ui::QlxStatusBar* statusBar_ = nullptr;
  qlx::ui::ValueGrid* grid_ = nullptr;
  qlx::ui::MonitorChart* chart_ = nullptr;
  QComboBox* channel1_ = nullptr;
  QComboBox* channel2_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* runState_ = nullptr;
  QPushButton* stream_ = nullptr;
  QPushButton* flash_ = nullptr;
  QTimer* monitorTimer_ = nullptr;  // reads the monitor values
  QTimer* linkTimer_ = nullptr;     // reads the link and enable state
  QTimer* feedTimer_ = nullptr;     // runs the feed steps of a stream
  QTimer* startupTimer_ = nullptr;  // opens the start-up windows once
  qlx::ui::FlashDownloadJob* flashJob_ = nullptr;
  qlx::ui::StreamFeed* feed_ = nullptr;
  qlx::ui::StreamTrace* trace_ = nullptr;
  qlx::ui::RunAnalysisWindow* analysis_ = nullptr;  // made when a run is first analysed
  qlx::ui::RecordingControl* recording_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QList<QAction*> recentActions_;
  qlx::ui::LanguageMenu* languageMenu_ = nullptr;
  qlx::ui::DialogHooks hooks_ = qlx::ui::DialogHooks::Dialogs();

  qlx::ui::ConsoleSession& session_;
  qlx::ConsoleSettings consoleSettings_;
  std::vector<qlx::platform::SerialPortEntry> comPortList_;
  qlx::MainWindowSettings settings_;
  qlx::MonitorHistory history_;
  qlx::SpeedPositionData trajectory_;
  QString trajectoryName_;  // the loaded file's name
  bool settingsSaved_ = false;
  bool monitoringPaused_ = false;
};
