// The flash download as a job of the link thread: the window keeps painting, shows the part 5
// texts as they come and a progress bar; the other windows' link work waits behind it.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include "console/run/speed_position_file.h"
#include "console/ui/console_session.h"

namespace qlx::ui {

class FlashDownloadJob : public QObject {
  Q_OBJECT
 public:
  FlashDownloadJob(ConsoleSession& session, QObject* parent = nullptr);

  // Queues a download of a copy of `data` to the session's drive address. False, with nothing
  // queued, while a download is queued or running.
  bool Start(const SpeedPositionData& data);
  bool Running() const;

 signals:
  void statusChanged(int part, const QString& text, const QColor& colour);
  void progressChanged(qint64 wordsWritten, qint64 wordsTotal);
  // `messageBox` is the text of the message box the download asks for, or empty.
  void finished(bool succeeded, const QString& messageBox);

 private:
  ConsoleSession& session_;
};

}  // namespace qlx::ui
