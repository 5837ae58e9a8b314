#include "console/main/flash_download_job.h"

#include <QMetaObject>

#include <algorithm>
#include <memory>

#include "common/rgb_qcolor.h"
#include "console/run/flash_downloader.h"
#include "console/ui/qt_text.h"

namespace qlx::ui {

namespace {

const QString kJobKey = QStringLiteral("flash");

}  // namespace

FlashDownloadJob::FlashDownloadJob(ConsoleSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

bool FlashDownloadJob::Running() const { return session_.Thread().Pending(kJobKey); }

bool FlashDownloadJob::Start(const SpeedPositionData& data) {
  auto copy = std::make_shared<SpeedPositionData>(data);
  // The callbacks run on the link thread; the signals reach the window's slots queued.
  return session_.Call(
      this, kJobKey,
      [this, copy](DriveLink& link, const SessionSettings& settings) {
        FlashDownloader downloader;
        downloader.SetStatusCallback([this](const StatusText& status) {
          emit statusChanged(status.part, ui::StatusWindowText(status.text),
                             ToQColor(status.colour));
        });
        // One signal per percent: the bar shows no finer steps, and a signal per word (10,000
        // of them) would keep the window's thread busy for nothing.
        downloader.SetProgressCallback([this, shown = -1](const FlashProgress& progress) mutable {
          const std::size_t total = std::max<std::size_t>(progress.wordsTotal, 1);
          const int percent = static_cast<int>(progress.wordsWritten * 100 / total);
          if (percent == shown) return;
          shown = percent;
          emit progressChanged(static_cast<qint64>(progress.wordsWritten),
                               static_cast<qint64>(progress.wordsTotal));
        });
        return downloader.Download(link, *copy, settings.DriveAddressByte());
      },
      [this](const FlashDownloadResult& result) {
        emit finished(result.Succeeded(),
                      result.messageBox ? ui::WindowText(*result.messageBox) : QString());
      });
}

}  // namespace qlx::ui
