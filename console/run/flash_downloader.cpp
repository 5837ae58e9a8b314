/*
 * Downloads a trajectory into the drive's flash as a fixed sequence of link transactions, all
 * under the link's recursive lock: erase, the two header words, each point word, the CRC split
 * into two 16-bit halves, then a verify. Before each step, a cancel check looks at the optional
 * flag and at the link's own request. After a failed transaction, cancellation is checked first,
 * so a stop is reported as Cancelled rather than as a link fault. Show records each status text in
 * the result and passes it to the status callback at once; Report only forwards progress. The
 * outcome, the status list, an optional message box text and the checksum return together in one
 * FlashDownloadResult.
 */
#include "console/run/flash_downloader.h"

#include <algorithm>
#include <mutex>

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"
#include "console/run/flash_image.h"

namespace qlx {

// Every enumerator returns inside the switch; the last line covers a value outside the enum.
std::string DescribeFlashOutcome(FlashOutcome outcome) {
  switch (outcome) {
    case FlashOutcome::Done: return "downloaded and verified";
    case FlashOutcome::TooManyPoints:
      return "the file has more than " + std::to_string(kFlashMaxPoints) +
             " points; the drive's flash holds no more (nothing was erased)";
    case FlashOutcome::Cancelled: return "download cancelled; the flash is partly written";
    case FlashOutcome::EraseUnanswered: return "the drive did not confirm the flash erase";
    case FlashOutcome::HeaderNotWritten: return "the drive did not take the header words";
    case FlashOutcome::NoPoints: return "the file has no points";
    case FlashOutcome::PointNotWritten: return "the drive did not take a point word";
    case FlashOutcome::ChecksumNotSent: return "the drive did not take the checksum";
    case FlashOutcome::VerifyUnanswered: return "the drive did not answer the verify request";
    case FlashOutcome::VerifyMismatch:
      return "the drive's checksum of the flash image does not match";
  }
  return "unknown outcome";
}

// The status is appended even when no callback is set, so the result holds the same texts in the
// same order.
void FlashDownloader::Show(FlashDownloadResult& result, std::string_view text, Rgb colour) {
  StatusText status{status_part::kMessage, std::string(text), colour};
  if (status_) status_(status);
  result.status.push_back(std::move(status));
}

void FlashDownloader::Report(FlashStage stage, std::size_t written, std::size_t total) {
  if (progress_) progress_({stage, written, total});
}

FlashDownloadResult FlashDownloader::Download(DriveLink& link, const SpeedPositionData& data,
                                              std::uint8_t address) {
  FlashDownloadResult result;
  // Returns a copy of the result as it stands; finishWith first records one more status text.
  auto finish = [&](FlashOutcome outcome) {
    result.outcome = outcome;
    return result;
  };
  auto finishWith = [&](FlashOutcome outcome, std::string_view text, Rgb colour) {
    Show(result, text, colour);
    return finish(outcome);
  };
  // A cancel aborts the exchange under way: a failed exchange after it is the user's stop, not
  // a link fault.
  auto cancelled = [&] {
    return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);
  };

  // Counts points as the shorter of the two lists, as BuildFlashImage does; for example, 3
  // positions and 5 speeds give 3 points.
  const std::size_t points = std::min(data.positions.size(), data.speeds.size());
  if (points > kFlashMaxPoints) {
    result.messageBox = std::string(kFlashTooManyPointsText);
    return finishWith(FlashOutcome::TooManyPoints, kFlashTooManyPointsText, kRed);
  }
  const std::vector<std::uint32_t> image = BuildFlashImage(data);
  const std::size_t total = image.size();

  // Held until Download returns, by every path after this point.
  std::lock_guard<std::recursive_mutex> hold(link.Lock());
  Show(result, kFlashDownloadingText, kLightGrey);
  if (Cancelled(link)) return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);

  Report(FlashStage::Erasing, 0, total);
  std::uint16_t zero1 = 0, zero2 = 0;
  // The two words are passed as variables because Transact takes them by reference; the verify
  // step below reads the drive's answer from them.
  if (!link.Transact(code::kFlashErase, zero1, address, zero2)) {
    if (Cancelled(link)) return cancelled();
    result.messageBox = std::string(kFlashEraseUnansweredText);
    return finishWith(FlashOutcome::EraseUnanswered, kFlashEraseUnansweredText, kLightGrey);
  }

  auto writeWord = [&](std::size_t index) {
    std::uint16_t wireIndex = static_cast<std::uint16_t>(index);
    std::uint16_t value = FlashWireWord(image[index]);
    const bool ok = link.Transact(code::kFlashWriteWord, wireIndex, address, value);
    // Progress counts accepted words: word 0 reports 1 of `total`, and the last word reports
    // `total`.
    if (ok) Report(FlashStage::WritingWords, index + 1, total);
    return ok;
  };

  // The header words are written even for an empty trajectory. A failure here gives
  // HeaderNotWritten with no status text.
  for (std::size_t index = 0; index < 2; ++index) {
    if (Cancelled(link))
      return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);
    if (!writeWord(index))
      return Cancelled(link) ? cancelled() : finish(FlashOutcome::HeaderNotWritten);
  }
  if (points == 0) {
    result.messageBox = std::string(kFlashNoPointsText);
    // The erase and the header have already gone out; NoPoints returns a message box text but no
    // status text.
    return finish(FlashOutcome::NoPoints);
  }
  for (std::size_t index = 2; index < total; ++index) {
    if (Cancelled(link))
      return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);
    if (!writeWord(index)) {
      if (Cancelled(link)) return cancelled();
      return finishWith(FlashOutcome::PointNotWritten, kFlashLinkErrorText, kRed);
    }
  }

  // The CRC covers the full 32-bit image words, header included, computed locally after every word
  // was accepted.
  result.checksum = Crc32Mpeg2Words(image);
  if (Cancelled(link)) return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);
  const WordPair crc = SplitWords(static_cast<std::int32_t>(result.checksum));
  std::uint16_t crcHigh = crc.high, crcLow = crc.low;
  Report(FlashStage::SendingChecksum, total, total);
  if (!link.Transact(code::kFlashChecksum, crcHigh, address, crcLow)) {
    if (Cancelled(link)) return cancelled();
    return finishWith(FlashOutcome::ChecksumNotSent, kFlashLinkErrorText, kRed);
  }

  if (Cancelled(link)) return finishWith(FlashOutcome::Cancelled, kFlashCancelledText, kLightGrey);
  std::uint16_t verify1 = 0, verify2 = 0;
  Report(FlashStage::Verifying, total, total);
  if (!link.Transact(code::kFlashVerify, verify1, address, verify2)) {
    if (Cancelled(link)) return cancelled();
    return finishWith(FlashOutcome::VerifyUnanswered, kFlashLinkErrorText, kLightGrey);
  }
  // Only an answer of zero in both words counts as Done; any other pair is VerifyMismatch.
  if (verify1 == 0 && verify2 == 0) {
    return finishWith(FlashOutcome::Done, kFlashDoneText, kGreen);
  }
  return finishWith(FlashOutcome::VerifyMismatch, kFlashVerifyErrorText, kLightGrey);
}

}  // namespace qlx
