// The console put together: its session with the drives (console/ui/console_session.h), then
// the main window, and beside it the parameter window and the control panel (both opened 100 ms
// after the main window) and, from its menus, the axis network, 2D and 3D windows. Each window
// is handed the session; the main window owns the others; this object wires their signals and
// places them.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "console/main/main_window.h"
#include "console/ui/dialog_hooks.h"

class ParameterWindow;
class ControlPanel;
class AxisNetworkWindow;
class PathWindow2D;
class PathWindow3D;

namespace qlx::app {

class ConsoleWindows : public QObject {
  Q_OBJECT
 public:
  ConsoleWindows();
  ~ConsoleWindows() override;

  MainWindow& Main() const { return *main_; }
  ui::ConsoleSession& Session() const { return *session_; }

  // The dialogs every window asks and tells through (the real ones unless replaced); set before
  // the first window shows.
  void SetHooks(ui::DialogHooks hooks);

  // Start-up choices of the command line, applied when the parameter window first opens:
  // the port and baud rate of rows 1 and 2 (an empty text leaves its row), and whether to
  // connect right away.
  void PresetPort(const QString& port, const QString& baud = QString());
  void SetConnectAtStart(bool connect) { connectAtStart_ = connect; }

 public slots:
  void toggleParamWindow();
  void toggleControlPanel();
  // The multi-axis windows drive the line themselves: the main window stops monitoring and
  // feeding while they are in use.
  void toggleAxisNetworkWindow();
  void togglePath2dWindow();
  void togglePath3dWindow();

 private:
  void ShowStartupWindows();
  void EnsureParamWindow();
  void EnsureControlPanel();
  // The first request creates the window (with `ensure`) and shows it; later ones toggle it.
  template <typename Window>
  void ShowOrToggle(Window*& window, void (ConsoleWindows::*ensure)());
  // The first request creates and shows the window at its place; later ones toggle it.
  template <typename Window>
  void ToggleSecondary(Window*& window, const char* name, MainWindow::PlaceRule place,
                       const QString& user);

  std::unique_ptr<ui::ConsoleSession> session_;
  std::unique_ptr<MainWindow> main_;
  ui::DialogHooks hooks_ = ui::DialogHooks::Dialogs();
  ParameterWindow* paramWindow_ = nullptr;
  ControlPanel* controlPanel_ = nullptr;
  AxisNetworkWindow* axisNetwork_ = nullptr;
  PathWindow2D* path2d_ = nullptr;
  PathWindow3D* path3d_ = nullptr;
  bool connectAtStart_ = false;
};

}  // namespace qlx::app
