// A flash download over the line: erase, word writes, checksum and verify, as the console
// sends them.
#include <vector>

#include "common/protocol/crc32_mpeg2.h"
#include "common/protocol/drive_protocol.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

class FlashTest : public BusTest {
 protected:
  // Returns the verify answer, or nothing when a step went unanswered.
  std::optional<Answer> Download(const std::vector<std::uint16_t>& image, std::uint32_t crc) {
    // The erase answers only after the erase delay, hence the longer timeout. Any nonzero word in
    // its answer counts as a failed step.
    const auto erased = host_->Exchange(1, code::kFlashErase, 0, 0, kCheckCrc, 3000ms);
    if (!erased || erased->word1 != 0 || erased->word2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < image.size(); ++i) {
      // Each word goes to its own index, and the first unanswered write stops the download.
      if (!host_->Exchange(1, code::kFlashWriteWord, static_cast<std::uint16_t>(i), image[i]))
        return std::nullopt;
    }
    // The 32-bit checksum travels as two words, high word first.
    if (!host_->Exchange(1, code::kFlashChecksum, static_cast<std::uint16_t>(crc >> 16),
                         static_cast<std::uint16_t>(crc & 0xFFFF))) {
      return std::nullopt;
    }
    // Both words zero in the verify answer means a match, as the test below expects.
    return host_->Exchange(1, code::kFlashVerify, 0, 0);
  }

  // The layout is the point count, then 10, then a position and speed pair per point, so 2N+2
  // words in all (122 for 60 points). Negative positions wrap in the cast: for k=0, -100 becomes
  // 65436.
  static std::vector<std::uint16_t> Image(int points) {
    std::vector<std::uint16_t> image = {static_cast<std::uint16_t>(points), 10};
    for (int k = 0; k < points; ++k) {
      image.push_back(static_cast<std::uint16_t>(k * 7 - 100));
      image.push_back(static_cast<std::uint16_t>(k % 5));
    }
    return image;
  }
};

TEST_F(FlashTest, MatchingChecksumVerifiesAndAWrongOneIsRejected) {
  StartBus(FastBus());
  const std::vector<std::uint16_t> image = Image(60);
  const std::uint32_t crc = Crc32Mpeg2Words(image);

  const auto good = Download(image, crc);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->word1, 0);
  EXPECT_EQ(good->word2, 0);
  EXPECT_EQ(sim_->FlashImage(1), image);
  EXPECT_EQ(sim_->LastFlashVerify(1), VerifyResult::Match);

  // XOR with 0x00010000 flips the lowest bit of the high word. The image is erased and written
  // again unchanged, so only the checksum differs.
  const auto bad = Download(image, crc ^ 0x00010000U);
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->word1 != 0 || bad->word2 != 0);
  EXPECT_EQ(sim_->LastFlashVerify(1), VerifyResult::Mismatch);

  // A word lost on the way (here: never written) fails the verify too.
  std::vector<std::uint16_t> holed = image;
  const auto erased = host_->Exchange(1, code::kFlashErase, 0, 0, kCheckCrc, 3000ms);
  ASSERT_TRUE(erased);
  for (std::size_t i = 0; i < holed.size(); ++i) {
    // Word 17 stays at whatever the erase left, while the checksum still covers the full image.
    if (i != 17) host_->Exchange(1, code::kFlashWriteWord, static_cast<std::uint16_t>(i), holed[i]);
  }
  host_->Exchange(1, code::kFlashChecksum, static_cast<std::uint16_t>(crc >> 16),
                  static_cast<std::uint16_t>(crc));
  const auto verify = host_->Exchange(1, code::kFlashVerify, 0, 0);
  ASSERT_TRUE(verify);
  EXPECT_TRUE(verify->word1 != 0 || verify->word2 != 0);
  // Word 17 was never sent, so nothing is counted as rejected, and the verify alone catches the
  // gap.
  EXPECT_EQ(sim_->Counters(1).flashWordsRejected, 0U);
}

TEST_F(FlashTest, EraseAnswersOnlyAfterItsDelay) {
  BusOptions options = FastBus();
  options.eraseDelay = Millis(400);
  StartBus(options);
  host_->Send(1, code::kFlashErase, 0, 0, kCheckCrc);
  // The erase delay is 400 ms, so nothing may arrive within 100 ms. The later answer must carry
  // the erase code.
  EXPECT_FALSE(host_->ReadFrame(100ms)) << "answered before the erase finished";
  const auto late = host_->ReadFrame(3000ms);
  ASSERT_TRUE(late);
  EXPECT_EQ(kolvane::ParseFields(*late).code, code::kFlashErase);
}

}  // namespace
}  // namespace qlx::sim::test
