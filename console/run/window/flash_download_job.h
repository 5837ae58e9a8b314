// The flash download on a worker thread: the window keeps painting, shows the part 5 texts as
// they come and a progress bar, and its timers skip their ticks until the download ends.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "speed_position_file.h"

namespace qlx::ui {

class FlashDownloadJob : public QObject {
  Q_OBJECT
 public:
  explicit FlashDownloadJob(QObject* parent = nullptr);

  // Starts downloading a copy of `data` to DriveAddress. False, with nothing started, while
  // another long exchange holds the line.
  bool start(const SpeedPositionData& data);

 signals:
  void statusChanged(int part, const QString& text, const QColor& colour);
  void progressChanged(qint64 wordsWritten, qint64 wordsTotal);
  // `messageBox` is the text of the message box the download asks for, or empty.
  void finished(bool succeeded, const QString& messageBox);
};

}  // namespace qlx::ui
