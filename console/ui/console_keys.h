// Enter and Escape in the console's windows: Enter does nothing (it would confirm or close
// something by accident) except in a grid cell being edited, where it commits the edit; Escape
// sends the window's emergency stop ahead of every queued exchange of the link thread. Both are
// taken before any other control of the window sees them.
#pragma once

#include <QObject>

#include "console/run/run_state.h"
#include "console/ui/console_session.h"

class QWidget;

namespace qlx::ui {

// What Escape sends: true when the drive answered the stop.
using EmergencyStopAction = bool (*)(DriveLink&, const SessionSettings&);
// The single-drive windows': the probe and 0x3B to the session's drive address.
bool StopTheDrive(DriveLink& link, const SessionSettings& settings);
// The axis network window's: 0x3B to every drive, without a probe.
bool StopEveryDrive(DriveLink& link, const SessionSettings& settings);

class ConsoleKeyFilter : public QObject {
  Q_OBJECT
 public:
  // Watches key presses aimed at `window` or any control inside it; owned by `window`.
  ConsoleKeyFilter(QWidget* window, ConsoleSession& session,
                   EmergencyStopAction stop = StopTheDrive);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  ConsoleSession& session_;
  EmergencyStopAction stop_;
};

// The emergency stop through the link thread, ahead of everything queued. Its outcome is
// reported by EmergencyStopReports.
void RequestEmergencyStop(ConsoleSession& session, EmergencyStopAction stop = StopTheDrive);

// Where the emergency stops of all windows report back, so the main window can confirm them.
class EmergencyStopReports : public QObject {
  Q_OBJECT
 public:
  // The one instance, living on the GUI thread.
  static EmergencyStopReports& Instance();

 signals:
  // The stop went out and the drive answered it (true), or the drive did not answer (false).
  void finished(bool answered);

 private:
  EmergencyStopReports() = default;
};

}  // namespace qlx::ui
