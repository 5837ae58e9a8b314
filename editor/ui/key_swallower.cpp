/*
 * Filters every event the application delivers and swallows Escape, Return and Enter key presses
 * aimed at a widget of one window, except inside exempt widgets. Being a child of that window, it
 * goes away with it, and its destructor unhooks the filter.
 */
#include "editor/ui/key_swallower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeySwallower::KeySwallower(QWidget* window) : QObject(window), window_(window) {
  qApp->installEventFilter(this);
}

KeySwallower::~KeySwallower() {
  if (qApp) qApp->removeEventFilter(this);
}

void KeySwallower::AddExemption(QWidget* widget) { exemptions_.append(widget); }

bool KeySwallower::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // A dialog opened from the window is its own window, so its keys pass.
  if (!widget || widget->window() != window_) return false;
  for (QWidget* exempt : exemptions_) {
    // Only descendants of an exempt widget keep the keys, such as cell editors placed under the
    // grid's viewport; the exempt widget itself does not.
    if (widget != exempt && exempt->isAncestorOf(widget)) return false;
  }
  return true;
}
