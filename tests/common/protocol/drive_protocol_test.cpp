// The protocol's two computed facts: points waiting on the ring, and the flash checksum as the
// host (32-bit image words) and the drive (16-bit flash words) compute it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/protocol/crc32_mpeg2.h"
#include "common/protocol/drive_protocol.h"

namespace qlx {
namespace {

TEST(QueuedPoints, CountsAroundTheRing) {
  const struct {
    int head, tail, waiting;
  } cases[] = {{0, 0, 0}, {5, 5, 0}, {3, 10, 7}, {0, 127, 127}, {1, 0, 127}, {120, 3, 11}};
  for (const auto& c : cases) {
    EXPECT_EQ(QueuedPoints(c.head, c.tail), c.waiting) << c.head << " " << c.tail;
  }
}

TEST(Crc32Mpeg2, MatchesPublishedCheckAndBothWordWidthsAgree) {
  constexpr std::string_view kCheck = "123456789";
  EXPECT_EQ(Crc32Mpeg2({reinterpret_cast<const std::uint8_t*>(kCheck.data()), kCheck.size()}),
            0x0376E6E7U);
  EXPECT_EQ(Crc32Mpeg2({}), kCrc32Mpeg2Start);

  // Header 1;10 and the point (100, 5), as the host builds it and as the drive stores it.
  EXPECT_EQ(Crc32Mpeg2Words(std::vector<std::uint32_t>{1, 10, 100, 5}), 0xE195D49AU);
  EXPECT_EQ(Crc32Mpeg2Words(std::vector<std::uint16_t>{1, 10, 100, 5}), 0xE195D49AU);
  const std::vector<std::uint16_t> drive = {0, 0xFFFF, 0x8000, 0x1234};
  const std::vector<std::uint32_t> host(drive.begin(), drive.end());
  EXPECT_EQ(Crc32Mpeg2Words(drive), Crc32Mpeg2Words(host));

  // A host word beyond 16 bits counts in full, so it differs from the word the drive keeps.
  EXPECT_NE(Crc32Mpeg2Words(std::vector<std::uint32_t>{70000}),
            Crc32Mpeg2Words(std::vector<std::uint16_t>{70000 & 0xFFFF}));
}

}  // namespace
}  // namespace qlx
