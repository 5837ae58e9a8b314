/*
 * Tests how a speed-position data set becomes a flash image, how its CRC-32/MPEG-2 checksum is
 * taken, and how FlashDownloader sends the image to a fake drive. The expected request lists fix
 * the downloader's order: a 0x77 request, one 0x78 write per image word with its index, a 0x79
 * carrying the checksum, then 0x76. Failures are injected by a hook on the fake drive that answers
 * one chosen request differently. The checks cover the outcome, the status texts, the message box,
 * progress reports and cancellation.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string_view>

#include "common/protocol/drive_protocol.h"
#include "console/run/flash_downloader.h"
#include "console/run/flash_image.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

// One point with header count 1 and period 10, then position 100 with speed 5, giving a four-word
// image.
SpeedPositionData Example() {
  SpeedPositionData data;
  data.headerCount = 1;
  data.headerPeriod = 10;
  data.positions = {100};
  data.speeds = {5};
  return data;
}

TEST(FlashImage, ChecksumIsCrc32Mpeg2OverBigEndianWords) {
  constexpr std::string_view kCheck = "123456789";
  // The standard check string pins the CRC variant; the image checksum is then taken over its
  // words, each fed most significant byte first.
  EXPECT_EQ(Crc32Mpeg2({reinterpret_cast<const std::uint8_t*>(kCheck.data()), kCheck.size()}),
            0x0376E6E7u);
  const auto image = BuildFlashImage(Example());
  // The image is the header count, the header period, then each position followed by its speed.
  EXPECT_EQ(image, (std::vector<std::uint32_t>{1, 10, 100, 5}));
  EXPECT_EQ(Crc32Mpeg2Words(image), 0xE195D49Au);
}

TEST(FlashImage, PointsKeepTheirLowWordsHeaderItsFullValue) {
  SpeedPositionData data;
  data.headerCount = 70000;
  data.headerPeriod = -1;
  data.positions = {-2};
  data.speeds = {70001};
  const auto image = BuildFlashImage(data);
  // Header words keep all 32 bits (70000, and -1 as 0xFFFFFFFF), but point values keep only their
  // low 16 bits: -2 becomes 0xFFFE, and 70001 becomes 70001 - 65536 = 4465.
  EXPECT_EQ(image, (std::vector<std::uint32_t>{70000, 0xFFFFFFFF, 0xFFFE, 4465}));
  // On the wire every image word is cut to its low 16 bits, so the full header 70000 goes out as
  // 4464.
  EXPECT_EQ(FlashWireWord(image[0]), 4464);
}

// Renders each request the fake drive received as a short text, so whole sequences compare as one
// list.
std::vector<std::string> Describe(const FakeDrive& drive) {
  std::vector<std::string> out;
  for (const auto& r : drive.Requests()) out.push_back(test::Describe(r));
  return out;
}

TEST(FlashDownloader, SendsEveryRequestInOrderAndReportsProgress) {
  FakeDrive drive;
  HostLink link(drive.Path());
  FlashDownloader downloader;
  std::vector<FlashProgress> progress;
  std::vector<StatusText> shown;
  downloader.SetProgressCallback([&](const FlashProgress& p) { progress.push_back(p); });
  downloader.SetStatusCallback([&](const StatusText& s) { shown.push_back(s); });

  const FlashDownloadResult result = downloader.Download(link.Link(), Example(), 1);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.checksum, 0xE195D49Au);
  // The 0x79 words are the checksum split high then low: 0xE195 is 57749 and 0xD49A is 54426.
  EXPECT_EQ(Describe(drive), (std::vector<std::string>{"77:0/0", "78:0/1", "78:1/10", "78:2/100",
                                                       "78:3/5", "79:57749/54426", "76:0/0"}));
  // The same entries reach the status callback and the result, in the same order.
  const std::vector<StatusText> expected{{5, "正在下载数据......", kLightGrey},
                                         {5, "完成", kGreen}};
  EXPECT_EQ(result.status, expected);
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(result.messageBox);
  ASSERT_FALSE(progress.empty());
  // Progress may repeat a count but never goes back, and it ends with all four words written.
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GE(progress[i].wordsWritten, progress[i - 1].wordsWritten);
  }
  EXPECT_EQ(progress.back().wordsWritten, 4u);
  EXPECT_EQ(progress.back().wordsTotal, 4u);
}

// failingCode and failingWord1 pick the one request that gets reply; setting points to false
// empties the data's lists before downloading.
struct FailureCase {
  const char* name;
  std::uint8_t failingCode;
  std::uint16_t failingWord1;  // for 0x78: the word index
  Reply reply;
  bool points;
  FlashOutcome outcome;
  std::vector<StatusText> status;
  std::optional<std::string> messageBox;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class FlashFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FlashFailureTest, ShowsTheOutcome) {
  const FailureCase& c = GetParam();
  FakeDrive drive;
  // Only the matching request gets the case's reply; every other request is answered normally.
  drive.SetHook([&c](const kolvane::FrameFields& request, std::size_t) {
    return request.code == c.failingCode && request.word1 == c.failingWord1 ? c.reply
                                                                            : Reply::Default();
  });
  HostLink link(drive.Path());
  SpeedPositionData data = Example();
  if (!c.points) {
    data.positions.clear();
    data.speeds.clear();
  }
  const FlashDownloadResult result = FlashDownloader().Download(link.Link(), data, 1);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.messageBox, c.messageBox);
}

// Every case expects the downloading text first, shown before any failure text.
const StatusText kDownloading{5, "正在下载数据......", kLightGrey};

// A silent reply to the write of word 3, the last image word, ends in a red communication error.
// An unanswered or mismatching verify shows a grey entry. With no points the result carries only
// the downloading text plus a message box.
INSTANTIATE_TEST_SUITE_P(Cases, FlashFailureTest,
                         testing::Values(FailureCase{"PointNotWritten",
                                                     code::kFlashWriteWord,
                                                     3,
                                                     Reply::Silent(),
                                                     true,
                                                     FlashOutcome::PointNotWritten,
                                                     {kDownloading, {5, "通讯错误", kRed}},
                                                     std::nullopt},
                                         FailureCase{"VerifyUnanswered",
                                                     code::kFlashVerify,
                                                     0,
                                                     Reply::Silent(),
                                                     true,
                                                     FlashOutcome::VerifyUnanswered,
                                                     {kDownloading, {5, "通讯错误", kLightGrey}},
                                                     std::nullopt},
                                         FailureCase{"VerifyMismatch",
                                                     code::kFlashVerify,
                                                     0,
                                                     Reply::Words(0, 1),
                                                     true,
                                                     FlashOutcome::VerifyMismatch,
                                                     {kDownloading, {5, "校验错误", kLightGrey}},
                                                     std::nullopt},
                                         FailureCase{"NoPoints",
                                                     0,
                                                     0,
                                                     Reply::Default(),
                                                     false,
                                                     FlashOutcome::NoPoints,
                                                     {kDownloading},
                                                     "请加载数据文件，请检查"}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           // Names each run after its case.
                           return info.param.name;
                         });

// 5000 points are over the limit, so the download stops before any request: the fake drive sees no
// frame, and the same text goes to the status and the message box.
TEST(FlashDownloader, MoreThan4999PointsAreRefusedBeforeTheErase) {
  FakeDrive drive;
  HostLink link(drive.Path());
  SpeedPositionData data;
  data.headerCount = 5000;
  data.positions.assign(5000, 1);
  data.speeds.assign(5000, 1);
  const FlashDownloadResult result = FlashDownloader().Download(link.Link(), data, 1);
  EXPECT_EQ(result.outcome, FlashOutcome::TooManyPoints);
  EXPECT_EQ(result.status,
            (std::vector<StatusText>{{5, std::string(kFlashTooManyPointsText), kRed}}));
  EXPECT_EQ(result.messageBox, std::string(kFlashTooManyPointsText));
  EXPECT_EQ(drive.FrameCount(), 0u);
}

TEST(FlashDownloader, CancelStopsBetweenRequests) {
  FakeDrive drive;
  HostLink link(drive.Path());
  std::atomic<bool> cancel{false};
  FlashDownloader downloader;
  // The downloader reads this flag; here the progress callback raises it once two words are
  // written.
  downloader.SetCancelFlag(&cancel);
  downloader.SetProgressCallback([&](const FlashProgress& p) {
    if (p.wordsWritten == 2) cancel = true;
  });
  const FlashDownloadResult result = downloader.Download(link.Link(), Example(), 1);
  EXPECT_EQ(result.outcome, FlashOutcome::Cancelled);
  // Only the first request and the writes of words 0 and 1 go out, because the flag stops the
  // download before the next request; the cancelled text is the last status.
  EXPECT_EQ(Describe(drive), (std::vector<std::string>{"77:0/0", "78:0/1", "78:1/10"}));
  EXPECT_EQ(result.status.back(), (StatusText{5, std::string(kFlashCancelledText), kLightGrey}));
}

}  // namespace
}  // namespace qlx
