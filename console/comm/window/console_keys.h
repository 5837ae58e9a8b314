// Enter and Escape in the console's single-drive windows: Enter does nothing (it would confirm
// or close something by accident), Escape sends the emergency stop to DriveAddress after a
// probe. Both are taken before any control of the window sees them.
#pragma once

#include <QObject>

class QWidget;

namespace qlx::ui {

class ConsoleKeyFilter : public QObject {
  Q_OBJECT
 public:
  // Watches key presses aimed at `window` or any control inside it; owned by `window`.
  explicit ConsoleKeyFilter(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
};

}  // namespace qlx::ui
