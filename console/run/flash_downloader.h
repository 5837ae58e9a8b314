// Download of a trajectory into the drive's flash: erase, one write per image word, the image
// checksum, and the drive's verify. Results are the main window's status-bar part 5 texts.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/status_text.h"
#include "console/comm/translatable.h"
#include "console/run/speed_position_file.h"

namespace qlx {

inline constexpr std::string_view kFlashButtonCaption =
    QT_TRANSLATE_NOOP("ConsoleText", "下载数据到FLASH");
inline constexpr std::string_view kFlashDownloadingText =
    QT_TRANSLATE_NOOP("ConsoleText", "正在下载数据......");
inline constexpr std::string_view kFlashEraseUnansweredText =
    QT_TRANSLATE_NOOP("ConsoleText", "擦除FALSH未收到回复，函数返回");
inline constexpr std::string_view kFlashNoPointsText =
    QT_TRANSLATE_NOOP("ConsoleText", "请加载数据文件，请检查");
inline constexpr std::string_view kFlashLinkErrorText =
    QT_TRANSLATE_NOOP("ConsoleText", "通讯错误");
inline constexpr std::string_view kFlashVerifyErrorText =
    QT_TRANSLATE_NOOP("ConsoleText", "校验错误");
inline constexpr std::string_view kFlashDoneText = QT_TRANSLATE_NOOP("ConsoleText", "完成");
// Refusal of a trajectory that does not fit the drive's flash image (nothing is erased).
inline constexpr std::string_view kFlashTooManyPointsText =
    QT_TRANSLATE_NOOP("ConsoleText", "数据点数超过4999，无法下载到FLASH");
inline constexpr std::string_view kFlashCancelledText =
    QT_TRANSLATE_NOOP("ConsoleText", "下载已取消");

enum class FlashOutcome {
  Done,
  TooManyPoints,  // refused before the erase
  Cancelled,      // stopped between two requests on request
  EraseUnanswered,
  HeaderNotWritten,  // word 0 or 1; stops silently
  NoPoints,
  PointNotWritten,
  ChecksumNotSent,
  VerifyUnanswered,
  VerifyMismatch,
};

enum class FlashStage { Erasing, WritingWords, SendingChecksum, Verifying };

struct FlashProgress {
  FlashStage stage = FlashStage::Erasing;
  std::size_t wordsWritten = 0;
  std::size_t wordsTotal = 0;  // 2N + 2
};

struct FlashDownloadResult {
  FlashOutcome outcome = FlashOutcome::Done;
  std::vector<StatusText> status;         // part 5 changes, in order
  std::optional<std::string> messageBox;  // text for a message box, when the download asks one
  std::uint32_t checksum = 0;             // CRC of the image, once computed
  bool Succeeded() const { return outcome == FlashOutcome::Done; }
};

// One line in English for logs and the command line.
std::string DescribeFlashOutcome(FlashOutcome outcome);

class FlashDownloader {
 public:
  using ProgressCallback = std::function<void(const FlashProgress&)>;
  using StatusCallback = std::function<void(const StatusText&)>;

  // Called after the erase and after every request; it only reports, it changes no status.
  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  // Called with every part 5 change as it happens (before Download returns).
  void SetStatusCallback(StatusCallback callback) { status_ = std::move(callback); }
  // Checked before every request, beside the link's own cancel request; when set the download
  // stops there (flash stays partly written, as after any failed download).
  void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

  // Runs the whole download to `address`, holding the link's lock throughout so no other
  // exchange reaches the drive in between. Each request is answer-driven: the erase ends when
  // the drive confirms it. A word write whose answer does not come is sent again (writing a
  // word twice is harmless); the checksum the drive computes at the end is the judge.
  FlashDownloadResult Download(DriveLink& link, const SpeedPositionData& data,
                               std::uint8_t address);

 private:
  void Show(FlashDownloadResult& result, std::string_view text, Rgb colour);
  void Report(FlashStage stage, std::size_t written, std::size_t total);
  bool Cancelled(const DriveLink& link) const {
    return (cancel_ && cancel_->load()) || link.CancelRequested();
  }

  ProgressCallback progress_;
  StatusCallback status_;
  const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace qlx
