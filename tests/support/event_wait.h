#pragma once
// The wait of the window tests: the event loop runs (timers fire, the link thread's results
// reach the windows) until the state the test needs is there. Bounded only by the hang limit.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include <chrono>
#include <functional>

#include "tests/support/hang_limit.h"

namespace qlx::test {

// Runs the event loop until `condition` holds (true); false once `limit` has passed without it.
// Events are taken a few milliseconds at a time, so a busy timer cannot keep the condition from
// being looked at.
inline bool RunUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds limit = kHangLimit) {
  const QDeadlineTimer deadline(limit);
  for (;;) {
    if (condition()) return true;
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Widgets closed meanwhile go, as they would in the application's own event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
}

}  // namespace qlx::test
