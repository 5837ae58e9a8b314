/*
 * Builds the session and the main window, then creates the parameter window, the control panel and
 * the three multi-axis windows only when first asked for, each parented to the main window, handed
 * the shared session and the current hooks, and placed by the main window. The main window's
 * signals drive the rest: startupWindowsDue opens the first two windows, and each toggle request
 * shows or hides one window. While any multi-axis window is visible the main window's monitoring
 * is paused, and the last one hidden resumes it.
 */
#include "console/app/console_windows.h"

#include <utility>

#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/axes/path_window_2d.h"
#include "console/axes/path_window_3d.h"
#include "console/comm/param_rows.h"
#include "console/main/window_placement.h"
#include "console/params/parameter_window.h"

namespace qlx::app {

// session_ is declared before main_, so it is built first and the main window can be handed a
// reference to it.
ConsoleWindows::ConsoleWindows()
    : session_(std::make_unique<ui::ConsoleSession>()),
      main_(std::make_unique<MainWindow>(*session_)) {
  MainWindow* window = main_.get();
  // The startup windows are not made here but when the main window emits startupWindowsDue.
  connect(window, &MainWindow::startupWindowsDue, this, &ConsoleWindows::ShowStartupWindows);
  connect(window, &MainWindow::paramWindowToggleRequested, this,
          &ConsoleWindows::toggleParamWindow);
  connect(window, &MainWindow::controlPanelToggleRequested, this,
          &ConsoleWindows::toggleControlPanel);
  connect(window, &MainWindow::axisNetworkWindowToggleRequested, this,
          &ConsoleWindows::toggleAxisNetworkWindow);
  connect(window, &MainWindow::path2dWindowToggleRequested, this,
          &ConsoleWindows::togglePath2dWindow);
  connect(window, &MainWindow::path3dWindowToggleRequested, this,
          &ConsoleWindows::togglePath3dWindow);
}

// The link thread ends before the windows go: a job in progress may use the window that asked.
// The main window owns the others; the session goes last.
ConsoleWindows::~ConsoleWindows() {
  session_->EndLinkThread();
  main_.reset();
}

void ConsoleWindows::SetHooks(ui::DialogHooks hooks) {
  // Kept in hooks_ so that windows created later get the same hooks; windows that already exist
  // are updated at once.
  hooks_ = std::move(hooks);
  main_->SetHooks(hooks_);
  if (paramWindow_) paramWindow_->SetHooks(hooks_);
  if (controlPanel_) controlPanel_->SetHooks(hooks_);
  if (axisNetwork_) axisNetwork_->SetHooks(hooks_);
  if (path2d_) path2d_->SetHooks(hooks_);
  if (path3d_) path3d_->SetHooks(hooks_);
}

void ConsoleWindows::PresetPort(const QString& port, const QString& baud) {
  // An empty text leaves its row as it is; a given text goes into the session's texts even while
  // the parameter window does not exist, and into an open window's cell as well.
  const std::pair<int, QString> rows[] = {{param_row::kPort, port}, {param_row::kBaudRate, baud}};
  for (const auto& [row, text] : rows) {
    if (text.isEmpty()) continue;
    session_->Texts().Set(row, text.toStdString());
    if (paramWindow_) paramWindow_->SetCellText(row, text);
  }
}

void ConsoleWindows::EnsureParamWindow() {
  // Returns at once if the window exists, so ShowStartupWindows and a toggle may both call it.
  if (paramWindow_) return;
  MainWindow* window = main_.get();
  // Parented to the main window, which owns and deletes it.
  paramWindow_ = new ParameterWindow(window->SerialPorts(), *session_, window);
  paramWindow_->setObjectName(QStringLiteral("paramWindow"));
  paramWindow_->SetHooks(hooks_);
  window->PlaceSecondary(paramWindow_, &ui::ParamWindowPlace);
  // Status text and the timer start and stop requests go to the main window, and the main window's
  // portLost goes back to this window.
  connect(paramWindow_, &ParameterWindow::statusChanged, window, &MainWindow::setStatusPart);
  connect(paramWindow_, &ParameterWindow::mainTimersStartRequested, window,
          &MainWindow::startMainTimers);
  connect(paramWindow_, &ParameterWindow::mainTimersStopRequested, window,
          &MainWindow::stopMainTimers);
  connect(window, &MainWindow::portLost, paramWindow_, &ParameterWindow::portLost);
}

void ConsoleWindows::EnsureControlPanel() {
  if (controlPanel_) return;
  MainWindow* window = main_.get();
  controlPanel_ = new ControlPanel(*session_, window);
  controlPanel_->setObjectName(QStringLiteral("controlPanel"));
  controlPanel_->SetHooks(hooks_);
  // Closing only hides the panel, so controlPanel_ stays valid and a later toggle can show it
  // again.
  controlPanel_->setAttribute(Qt::WA_DeleteOnClose, false);
  window->PlaceSecondary(controlPanel_, &ui::ControlPanelPlace);
  connect(controlPanel_, &ControlPanel::feedModeChosen, window, &MainWindow::setFeedMode);
}

void ConsoleWindows::ShowStartupWindows() {
  EnsureParamWindow();
  EnsureControlPanel();
  // Both windows are created before they are arranged and shown, since ArrangeStartupWindows is
  // handed both pointers.
  main_->ArrangeStartupWindows(controlPanel_, paramWindow_);
  paramWindow_->show();
  controlPanel_->show();
  if (connectAtStart_) {
    // Cleared before pressing so that Connect is pressed only once, even if startupWindowsDue
    // comes again.
    connectAtStart_ = false;
    paramWindow_->pressConnect();
  }
}

template <typename Window>
void ConsoleWindows::ShowOrToggle(Window*& window, void (ConsoleWindows::*ensure)()) {
  // The pointer is null only before the first request; `ensure` sets it, so show() is called on
  // the new window.
  if (!window) {
    (this->*ensure)();
    window->show();
    return;
  }
  // A visible window is hidden and a hidden one shown.
  window->setVisible(!window->isVisible());
}

void ConsoleWindows::toggleParamWindow() {
  ShowOrToggle(paramWindow_, &ConsoleWindows::EnsureParamWindow);
}

void ConsoleWindows::toggleControlPanel() {
  ShowOrToggle(controlPanel_, &ConsoleWindows::EnsureControlPanel);
}

template <typename Window>
void ConsoleWindows::ToggleSecondary(Window*& window, const char* name, MainWindow::PlaceRule place,
                                     const QString& user) {
  MainWindow* mainWindow = main_.get();
  if (!window) {
    // Window must be constructible from a session and a parent widget and must emit the
    // MultiAxisWindow signals connected below.
    window = new Window(*session_, mainWindow);
    window->setObjectName(QString::fromLatin1(name));
    window->SetHooks(hooks_);
    // Closing hides it; the main window keeps it until the end.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    mainWindow->PlaceSecondary(window, place);
    connect(window, &axes::MultiAxisWindow::runStateMenuRequested, mainWindow,
            &MainWindow::popUpBroadcastRunStateMenu);
    // The lambda captures the new window's pointer, so HandBackLine knows which window is leaving.
    connect(window, &axes::MultiAxisWindow::lineHandedBack, this,
            [this, window] { HandBackLine(window); });
    window->show();
  } else {
    window->setVisible(!window->isVisible());
  }
  // Hidden through the menu, it hands the line back as its close button does.
  if (window->isVisible()) {
    // `user` names who now holds the line while monitoring is paused.
    mainWindow->pauseMonitoring(user);
  } else {
    // Monitoring resumes only if no other multi-axis window is still visible.
    HandBackLine(window);
  }
}

void ConsoleWindows::HandBackLine(const QWidget* leaving) {
  // For example, if path2d_ is visible while axisNetwork_ hides, the loop returns at path2d_ and
  // monitoring stays paused; null pointers and the leaving window are skipped.
  for (const QWidget* window :
       {static_cast<const QWidget*>(axisNetwork_), static_cast<const QWidget*>(path2d_),
        static_cast<const QWidget*>(path3d_)}) {
    if (window && window != leaving && window->isVisible()) return;
  }
  main_->resumeMonitoring();
}

void ConsoleWindows::toggleAxisNetworkWindow() {
  // Over the control panel too, as written, whatever width the panel took.
  const int panelWidth = controlPanel_ ? controlPanel_->width() : 0;
  // panelWidth is read at each toggle and captured by value; it is 0 while no control panel has
  // been made.
  ToggleSecondary(
      axisNetwork_, "axisNetworkWindow",
      [panelWidth](const QRect& client, const QSize& minimum) {
        return ui::AxisNetworkPlace(client, minimum, panelWidth);
      },
      tr("组网"));
}

void ConsoleWindows::togglePath2dWindow() {
  // Both path windows use the same place rule.
  ToggleSecondary(path2d_, "path2dWindow", &ui::PathWindowPlace, tr("2D轨迹"));
}

void ConsoleWindows::togglePath3dWindow() {
  ToggleSecondary(path3d_, "path3dWindow", &ui::PathWindowPlace, tr("3D轨迹"));
}

}  // namespace qlx::app
