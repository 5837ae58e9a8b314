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

FlashDownloadJob::FlashDownloadJob(LinkThread& link, QObject* parent)
    : QObject(parent), link_(link) {}

bool FlashDownloadJob::Running() const { return link_.Pending(kJobKey); }

bool FlashDownloadJob::Start(const SpeedPositionData& data) {
  auto result = std::make_shared<FlashDownloadResult>();
  auto copy = std::make_shared<SpeedPositionData>(data);
  // The callbacks run on the link thread; the signals reach the window's slots queued.
  return link_.Post(
      this, kJobKey,
      [this, result, copy](DriveLink& link) {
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
        *result = downloader.Download(link, *copy);
      },
      [this, result] {
        emit finished(result->Succeeded(),
                      result->messageBox ? ui::WindowText(*result->messageBox) : QString());
      });
}

}  // namespace qlx::ui
