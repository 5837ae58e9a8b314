/*
 * Simulates the drive's flash: words start erased at 0xFFFF, Write can only clear bits, and word 0
 * holds the point count N that sizes an image of 2N+2 words. ImageWords, Image and Points read
 * that header, and Verify runs the CRC over the same span against the checksum given to
 * StoreChecksum. Any Write or Erase clears the verified state.
 */
#include "sim/flash_memory.h"

#include <algorithm>

#include "common/protocol/crc32_mpeg2.h"

namespace qlx::sim {

FlashMemory::FlashMemory() : words_(kFlashWords, 0xFFFF), written_(kFlashWords, false) {}

void FlashMemory::Erase() {
  std::fill(words_.begin(), words_.end(), 0xFFFF);
  std::fill(written_.begin(), written_.end(), false);
  wordsWritten_ = 0;
  expected_.reset();
  verified_ = false;
  ++erases_;
}

bool FlashMemory::Write(std::uint16_t index, std::uint16_t value) {
  if (index >= kFlashWords) return false;
  // ANDing keeps programmed zeros: writing 0x00FF and then 0x0F0F leaves 0x000F.
  words_[index] &= value;
  if (!written_[index]) {
    written_[index] = true;
    ++wordsWritten_;
  }
  verified_ = false;
  return true;
}

std::size_t FlashMemory::ImageWords() const {
  if (!written_[0]) return 0;
  return 2 * static_cast<std::size_t>(words_[0]) + 2;
}

VerifyResult FlashMemory::Verify() {
  // A count beyond the flash skips the CRC, leaves computed 0 and reports a mismatch; with no
  // stored checksum the result is a mismatch too.
  const std::size_t count = 2 * static_cast<std::size_t>(words_[0]) + 2;
  bool match = false;
  if (count <= kFlashWords) {
    computed_ = Crc32Mpeg2Words(std::span(words_.data(), count));
    match = expected_.has_value() && *expected_ == computed_;
  } else {
    computed_ = 0;
  }
  lastVerify_ = match ? VerifyResult::Match : VerifyResult::Mismatch;
  verified_ = match;
  ++(match ? matches_ : mismatches_);
  return lastVerify_;
}

std::vector<std::uint16_t> FlashMemory::Image() const {
  const std::size_t count = std::min(ImageWords(), kFlashWords);
  return {words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<QueuedPoint> FlashMemory::Points() const {
  std::vector<QueuedPoint> points;
  const std::size_t image = std::min(ImageWords(), kFlashWords);
  // Pairs start at word 2: N = 3 gives 8 words and points from words 2-3, 4-5 and 6-7.
  for (std::size_t i = 2; i + 1 < image; i += 2) {
    points.push_back(
        {static_cast<std::int16_t>(words_[i]), static_cast<std::int16_t>(words_[i + 1])});
  }
  return points;
}

}  // namespace qlx::sim
