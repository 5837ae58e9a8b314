/*
 * Runs a flash download through StartLongExchange. The work lambda drives a FlashDownloader over a
 * copy of the data and turns its status and progress callbacks into signals. The completion lambda
 * then emits finished from the stored result.
 */
#include "flash_download_job.h"

#include "qt_text.h"

#include <memory>

#include "flash_downloader.h"
#include "long_exchange.h"

namespace qlx::ui {

FlashDownloadJob::FlashDownloadJob(QObject* parent) : QObject(parent) {}

bool FlashDownloadJob::start(const SpeedPositionData& data) {
  auto result = std::make_shared<FlashDownloadResult>();
  // Shared ownership keeps the copy and the result alive for both lambdas. The caller's data may
  // change while the download runs.
  auto copy = std::make_shared<SpeedPositionData>(data);
  // Signals emitted on the worker reach the window's slots queued, on the window's thread.
  return StartLongExchange(
      this,
      [this, result, copy] {
        FlashDownloader downloader;
        downloader.SetCancelFlag(LongExchangeCancelFlag());
        downloader.SetStatusCallback([this](const StatusText& status) {
          emit statusChanged(status.part, QString::fromStdString(status.text),
                             ui::ToColour(status.colour));
        });
        downloader.SetProgressCallback([this](const FlashProgress& progress) {
          emit progressChanged(static_cast<qint64>(progress.wordsWritten),
                               static_cast<qint64>(progress.wordsTotal));
        });
        *result = downloader.Download(*copy);
      },
      [this, result] {
        // An empty QString stands for "no message box", which onFlashFinished checks with isEmpty.
        emit finished(result->Succeeded(),
                      result->messageBox ? QString::fromStdString(*result->messageBox) : QString());
      });
}

}  // namespace qlx::ui
