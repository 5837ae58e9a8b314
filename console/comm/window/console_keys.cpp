/*
 * Installs an application-wide event filter that swallows Enter and Escape when they are pressed
 * in one window's widgets. Escape becomes an emergency stop, posted to the link thread with
 * postUrgent.
 */
#include "console_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qlx::ui {

ConsoleKeyFilter::ConsoleKeyFilter(QWidget* window, LinkThread& link, EmergencyStopAction stop)
    : QObject(window), window_(window), link_(link), stop_(stop) {
  qApp->installEventFilter(this);
}

bool ConsoleKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses aimed at widgets are examined; returning false lets every other event go on
  // unchanged.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  // A drop-down list is a window of its own, so its keys stay with it.
  if (static_cast<QWidget*>(watched)->window() != window_) return false;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return true;
    case Qt::Key_Escape:
      RequestEmergencyStop(link_, stop_);
      return true;
    default:
      return false;
  }
}

void RequestEmergencyStop(LinkThread& link, EmergencyStopAction stop) {
  link.postUrgent(nullptr, [stop](DriveLink& drive) { stop(drive); });
}

}  // namespace qlx::ui
