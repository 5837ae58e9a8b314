// Enter and Escape in the console's windows: Enter does nothing (it would confirm or close
// something by accident), Escape sends the window's emergency stop (see RequestEmergencyStop).
// Both are taken before any control of the window sees them.
#pragma once

#include <QObject>

#include "long_exchange.h"

class QWidget;

namespace qlx::ui {

class ConsoleKeyFilter : public QObject {
  Q_OBJECT
 public:
  // Watches key presses aimed at `window` or any control inside it; owned by `window`. `stop`
  // is what Escape sends: by default the probe and 0x3B to DriveAddress.
  explicit ConsoleKeyFilter(QWidget* window, EmergencyStopAction stop = EmergencyStop);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  EmergencyStopAction stop_;
};

}  // namespace qlx::ui
