/*
 * Drives one MonitorRecording at a time from a menu action: toggle asks for a file and calls
 * start, or calls stop, and Record passes readings on while a recording exists. The action's text
 * and statusChanged follow every start and stop, and a write failure found after an append ends
 * the recording with a message.
 */
#include "console/ui/recording_control.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "console/ui/dialog_hooks.h"
#include "platform/atomic_file.h"

namespace qlx::ui {

RecordingControl::RecordingControl(QWidget* window) : QObject(window), window_(window) {
  action_ = new QAction(tr("开始记录…"), this);
  connect(action_, &QAction::triggered, this, &RecordingControl::toggle);
}

RecordingControl::~RecordingControl() = default;

QString RecordingControl::StatusText() const {
  return recording_ ? tr("正在记录：%1").arg(QFileInfo(path_).fileName()) : QString();
}

void RecordingControl::toggle() {
  if (recording_) {
    stop();
    return;
  }
  const QString path = hooks_.askSaveFile(window_, tr("CSV文件(*.csv)"), QStringLiteral("csv"));
  if (!path.isEmpty()) start(path);
}

bool RecordingControl::start(const QString& path) {
  // A recording in progress is closed first, so start on a new path never leaves two files open.
  stop();
  try {
    // When the constructor throws, recording_ stays empty, so Recording() is false and the action
    // text is unchanged.
    recording_ = std::make_unique<MonitorRecording>(QFile::encodeName(path).toStdString());
  } catch (const platform::FileWriteError& error) {
    hooks_.showMessage(window_, tr("无法记录：%1").arg(QString::fromLocal8Bit(error.what())));
    return false;
  }
  path_ = path;
  action_->setText(tr("停止记录"));
  emit statusChanged(StatusText());
  return true;
}

void RecordingControl::stop() {
  // Stopping while idle does nothing and emits no signal.
  if (!recording_) return;
  recording_.reset();
  path_.clear();
  action_->setText(tr("开始记录…"));
  emit statusChanged(QString());
}

void RecordingControl::Record(std::chrono::steady_clock::time_point takenAt, std::uint8_t station,
                              const MonitorValues& values) {
  if (!recording_) return;
  recording_->Append(takenAt, station, values);
  // Checked after each append; stop runs before the message so the status is already cleared while
  // it shows.
  if (const auto failure = recording_->Failure()) {
    stop();
    hooks_.showMessage(window_, tr("记录已停止：%1").arg(QString::fromLocal8Bit(failure->c_str())));
  }
}

}  // namespace qlx::ui
