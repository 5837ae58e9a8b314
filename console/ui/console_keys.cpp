#include "console/ui/console_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qlx::ui {

namespace {

// A cell editor of a grid (or a control inside one): its ancestor is a view's viewport.
bool InCellEditor(QWidget* widget) {
  for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    QWidget* parent = w->parentWidget();
    auto* view = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
    if (view && view->viewport() == parent) return true;
  }
  return false;
}

}  // namespace

bool StopTheDrive(DriveLink& link, const SessionSettings& settings) {
  return EmergencyStop(link, settings.DriveAddressByte());
}

bool StopEveryDrive(DriveLink& link, const SessionSettings&) { return EmergencyStopAll(link); }

ConsoleKeyFilter::ConsoleKeyFilter(QWidget* window, ConsoleSession& session,
                                   EmergencyStopAction stop)
    : QObject(window), window_(window), session_(session), stop_(stop) {
  qApp->installEventFilter(this);
}

bool ConsoleKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  // A drop-down list is a window of its own, so its keys stay with it.
  if (static_cast<QWidget*>(watched)->window() != window_) return false;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The grid's delegate commits the edit; everywhere else Enter does nothing.
      return !InCellEditor(static_cast<QWidget*>(watched));
    case Qt::Key_Escape: RequestEmergencyStop(session_, stop_); return true;
    default: return false;
  }
}

void RequestEmergencyStop(ConsoleSession& session, EmergencyStopAction stop) {
  EmergencyStopReports* reports = &EmergencyStopReports::Instance();
  session.CallUrgent(
      reports,
      [stop](DriveLink& drive, const SessionSettings& settings) { return stop(drive, settings); },
      [reports](bool answered) { emit reports->finished(answered); });
}

EmergencyStopReports& EmergencyStopReports::Instance() {
  // Made on first use, by a key press on the GUI thread; lives as long as the program.
  static auto* reports = new EmergencyStopReports;
  return *reports;
}

}  // namespace qlx::ui
