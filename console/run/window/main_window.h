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

#include "console_settings.h"
#include "drive_link.h"
#include "monitor_history.h"
#include "monitor_values.h"
#include "queue_feeder.h"
#include "run_state.h"
#include "serial_ports.h"
#include "speed_position_file.h"
#include "status_text.h"
#include "sys_config.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTimer;
class CParamDlg;
class CScopeSetDlg;
class CRegisterdLg;
class CCircleDlg;
class CC3DDlg;

namespace qlx::ui {
class FlashDownloadJob;
class LinkThread;
class RecordingControl;
class StreamFeed;
class MonitorChart;
class LanguageMenu;
class QlxStatusBar;
class ValueGrid;
}  // namespace qlx::ui

class CQLXDlg : public QMainWindow {
  Q_OBJECT
 public:
  // Sets up the link library, reads SysConfig.ini (a message names the file when it is missing
  // or incomplete) and the serial ports, and 100 ms after it is constructed shows the
  // parameter window and the control panel.
  explicit CQLXDlg(QWidget* parent = nullptr);
  ~CQLXDlg() override;

  // Start-up choices of the command line, applied when the parameter window first opens:
  // the port and baud rate of rows 1 and 2 (an empty text leaves its row), and whether to
  // connect right away.
  void presetPort(const QString& port, const QString& baud = QString());
  void setConnectAtStart(bool connect) { connectAtStart_ = connect; }

  // What the window shows and holds, for the program's tests.
  qlx::ui::QlxStatusBar* partsBar() const { return statusBar_; }
  qlx::ui::ValueGrid* valueGrid() const { return grid_; }
  qlx::ui::MonitorChart* chart() const { return chart_; }
  QComboBox* channel1Combo() const { return channel1_; }
  QComboBox* channel2Combo() const { return channel2_; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* runStateButton() const { return runState_; }
  QPushButton* streamButton() const { return stream_; }
  QPushButton* flashButton() const { return flash_; }
  QTimer* timer(int id) const;
  CParamDlg* paramWindow() const { return paramWindow_; }
  CScopeSetDlg* controlPanel() const { return controlPanel_; }
  CRegisterdLg* axisNetworkWindow() const { return axisNetwork_; }
  CCircleDlg* path2dWindow() const { return path2d_; }
  CC3DDlg* path3dWindow() const { return path3d_; }
  const qlx::MonitorHistory& history() const { return history_; }
  const qlx::SpeedPositionData& trajectory() const { return trajectory_; }
  const qlx::FeederState& feeder() const;
  // Monitoring was running and a multi-axis window stopped it.
  bool monitoringPaused() const { return monitoringPaused_; }
  // The console's one link, and the thread that owns the port.
  qlx::DriveLink& link() { return link_; }
  qlx::ui::LinkThread& linkThread() const { return *linkThread_; }
  qlx::ui::StreamFeed& streamFeed() const { return *feed_; }
  int channel1() const { return settings_.channel1; }
  // Recording of the monitor readings ("开始记录…" in the file menu).
  qlx::ui::RecordingControl& recording() const { return *recording_; }
  // The file menu's recent trajectory files, newest first.
  const std::vector<std::string>& recentFiles() const { return consoleSettings_.recentFiles; }
  QMenu* fileMenu() const { return fileMenu_; }
  qlx::ui::LanguageMenu* languageMenu() const { return languageMenu_; }

 public slots:
  void loadTrajectory();
  // Loads `file` as the Load button does after its dialog, and remembers it among the recent
  // files when it could be read.
  void loadTrajectoryFile(const QString& file);
  void popUpRunStateMenu();
  void writeRunState(qlx::RunState state);
  void toggleStreaming();
  void downloadToFlash();
  void toggleParamWindow();
  void toggleControlPanel();
  void toggleAxisNetworkWindow();
  void togglePath2dWindow();
  void togglePath3dWindow();
  void startPlotwick();
  void showAbout();
  void setStatusPart(int part, const QString& text, const QColor& colour);
  void showStatus(const qlx::StatusText& status);
  // Timers 1 (monitor, 100 ms), 2 (link and enable state, 200 ms) and 3 (feed, 5 ms). While
  // they are stopped the grid and chart show their last values greyed.
  void startMainTimers();
  void stopMainTimers();
  // A multi-axis window takes the link: the timers stop, and the window says that monitoring
  // is paused until they start again. `user` names the window.
  void pauseMonitoring(const QString& user);
  // The control panel's feed choice, kept in the console's own settings.
  void setFeedMode(qlx::FeedMode mode);

 signals:
  // The window has saved its settings and closed; the program ends.
  void closed();
  void flashDownloadFinished(bool succeeded);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildWidgets();
  void buildMenus();
  void fillRecentFiles();
  void applyChannelSelections();
  void showStartupWindows();
  void ensureParamWindow();
  void ensureControlPanel();
  QRect clientRectOnScreen() const;
  // The main window's title bar and borders.
  QMargins windowFrame() const;
  // The screen area windows may take (without panels and docks).
  QRect availableArea() const;
  // The start-up windows beside the main window, all three moved on the screen as needed.
  void arrangeStartupWindows();
  // A window opened later: its written place (from the main window's client area and its
  // minimum size), kept on the screen.
  using PlaceRule = std::function<QRect(const QRect& client, const QSize& minimum)>;
  void placeSecondary(QWidget* window, PlaceRule place);
  template <typename Window>
  void toggleSecondary(Window*& window, PlaceRule place, const QString& user);
  // Makes each status-bar part wide enough for every text it may show.
  void showStatusPartTexts();
  void setMonitorLive(bool live);
  void showRunStateOutcome(qlx::RunState state, bool confirmed);
  void showEmergencyStopOutcome(bool answered);
  void showRefusedAddress(const std::string& text);

  void monitorTick();
  void linkStateTick();
  void feedTick();

  void onFlashFinished(bool succeeded, const QString& messageBox);
  void showFeedResult(const qlx::FeedStepResult& step);
  void showMonitorReading(bool answered, const qlx::MonitorValues& values,
                          std::optional<std::uint16_t> queueState,
                          std::chrono::steady_clock::time_point takenAt, std::uint8_t station);

  qlx::ui::QlxStatusBar* statusBar_ = nullptr;
  qlx::ui::ValueGrid* grid_ = nullptr;
  qlx::ui::MonitorChart* chart_ = nullptr;
  QComboBox* channel1_ = nullptr;
  QComboBox* channel2_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* runState_ = nullptr;
  QPushButton* stream_ = nullptr;
  QPushButton* flash_ = nullptr;
  QTimer* monitorTimer_ = nullptr;    // 1
  QTimer* linkTimer_ = nullptr;       // 2
  QTimer* feedTimer_ = nullptr;       // 3
  QTimer* startupTimer_ = nullptr;    // 4
  qlx::ui::FlashDownloadJob* flashJob_ = nullptr;
  qlx::ui::StreamFeed* feed_ = nullptr;
  qlx::ui::RecordingControl* recording_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QList<QAction*> recentActions_;
  qlx::ui::LanguageMenu* languageMenu_ = nullptr;

  CParamDlg* paramWindow_ = nullptr;
  CScopeSetDlg* controlPanel_ = nullptr;
  CRegisterdLg* axisNetwork_ = nullptr;
  CCircleDlg* path2d_ = nullptr;
  CC3DDlg* path3d_ = nullptr;

  qlx::DriveLink link_;
  std::unique_ptr<qlx::ui::LinkThread> linkThread_;
  qlx::ConsoleSettings consoleSettings_;
  std::vector<qlx::platform::SerialPortEntry> comPortList_;
  qlx::MainWindowSettings settings_;
  qlx::MonitorHistory history_;
  qlx::SpeedPositionData trajectory_;
  bool connectAtStart_ = false;
  bool settingsSaved_ = false;
  bool monitoringPaused_ = false;
};
