// SIGINT and SIGTERM close a window as its close button does (so it saves its settings).
// The handler only writes a byte into a pipe; the window is closed from the event loop.
#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace qlx::app {

class SignalCloser : public QObject {
  Q_OBJECT
 public:
  // One per process. A second signal while the first is handled ends the process at once.
  explicit SignalCloser(QWidget* window, QObject* parent = nullptr);
  ~SignalCloser() override;

 private:
  void OnSignal();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qlx::app
