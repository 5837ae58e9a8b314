// The "开始记录…" / "停止记录" menu entry of a window that monitors drives: asks for a CSV
// file, records the window's monitor readings into it (see monitor_recording.h) and tells the
// window what its status bar shows meanwhile.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "console/run/monitor_recording.h"
#include "console/run/monitor_values.h"
#include "console/ui/dialog_hooks.h"

class QAction;
class QWidget;

namespace qlx::ui {

class RecordingControl : public QObject {
  Q_OBJECT
 public:
  // `window` is the parent of the file dialog and of messages.
  explicit RecordingControl(QWidget* window);
  ~RecordingControl() override;

  // The dialogs the file question and the messages go through.
  void SetHooks(DialogHooks hooks) { hooks_ = std::move(hooks); }

  // The menu entry: starts a recording (after asking for the file) or stops it.
  QAction* Action() const { return action_; }
  bool Recording() const { return recording_ != nullptr; }
  // The file being recorded, empty when none.
  QString Path() const { return path_; }
  // What the status bar shows while recording, empty otherwise.
  QString StatusText() const;

  // A monitor reading of `station` taken at `takenAt`; ignored when not recording. A recording
  // whose file cannot be written any more stops with a message.
  void Record(std::chrono::steady_clock::time_point takenAt, std::uint8_t station,
              const MonitorValues& values);

 public slots:
  void toggle();
  // Records into `path` (a file there is replaced); false, with a message, when it cannot be
  // created.
  bool start(const QString& path);
  // Writes the rest and closes the file.
  void stop();

 signals:
  // statusText() changed.
  void statusChanged(const QString& text);

 private:
  QWidget* window_;
  DialogHooks hooks_ = DialogHooks::Dialogs();
  QAction* action_;
  std::unique_ptr<MonitorRecording> recording_;
  QString path_;
};

}  // namespace qlx::ui
