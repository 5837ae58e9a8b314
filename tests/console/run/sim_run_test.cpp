// Streaming and flash download against the virtual drive bus.
#include <gtest/gtest.h>

#include "sim/drivesim.h"

#include <filesystem>
#include <fstream>

#include "console/run/flash_downloader.h"
#include "console/run/queue_feeder.h"
#include "console/run/run_state.h"
#include "console/run/speed_position_file.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::HostLink;

// Every test in this file starts its own bus with these settings.
sim::BusOptions QuickBus() {
  sim::BusOptions options;
  options.timing.baud = 0;  // no wire time: these tests check contents, not pace
  options.timing.turnaround = sim::Micros(0);
  return options;
}

TEST(SimStreaming, RunningDriveConsumesTheFilesPointsInOrderWrapping) {
  // Sending 24 points past the file's end makes the feeder start over at the first point, so 1024
  // points go out in all.
  constexpr int kPoints = 1000, kWrapped = 24;
  const fs::path path =
      fs::temp_directory_path() / ("qlx_stream_" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream file(path, std::ios::binary);
    // The header says 1000 points with period 2. Positions k·37 mod 2001 − 1000 stay within -1000
    // to 1000, and speeds k mod 50 − 25 within -25 to 24.
    file << kPoints << ";2\r\n";
    for (int k = 0; k < kPoints; ++k)
      file << (k * 37 % 2001 - 1000) << ';' << (k % 50 - 25) << "\r\n";
  }
  SpeedPositionData data;
  ASSERT_TRUE(ReadSpeedPositionFile(path, data));
  fs::remove(path);
  ASSERT_TRUE(PassesCountCheck(data));

  sim::DriveSim bus(QuickBus());
  bus.Start();
  bus.WriteRegister(1, 313, 2);  // a 2 ms period keeps the drive ahead of the feed
  HostLink link(bus.SlavePath());
  ASSERT_TRUE(link.Opened());
  ASSERT_TRUE(WriteRunState(link.Link(), 1, RunState::Run));

  FeederState state;
  state.streaming = true;
  int sent = 0;
  // A step may send nothing, for example when the queue has no room, so only steps that report a
  // sent point are counted.
  while (sent < kPoints + kWrapped) {
    if (FeedStep(link.Link(), 1, data, state).pointSent) ++sent;
  }
  // The drive must drain its queue before it is stopped; stopping first would leave points
  // unconsumed and the count short.
  ASSERT_TRUE(bus.WaitFor([&] { return bus.QueueContents(1).empty(); }, sim::Millis(5000)));
  ASSERT_TRUE(WriteRunState(link.Link(), 1, RunState::Stop));

  const sim::ConsumedSummary consumed = bus.Consumed(1);
  ASSERT_TRUE(consumed.complete);
  ASSERT_EQ(consumed.count, static_cast<std::uint64_t>(kPoints + kWrapped));
  for (int i = 0; i < kPoints + kWrapped; ++i) {
    // With wrapping, consumed point 1000 is file point 0, and point 1023 is file point 23.
    const int k = i % kPoints;
    ASSERT_EQ(consumed.points[static_cast<std::size_t>(i)],
              (sim::QueuedPoint{data.positions[static_cast<std::size_t>(k)],
                                data.speeds[static_cast<std::size_t>(k)]}))
        << "point " << i;
  }
}

TEST(SimFlash, ExampleIsVerifiedByTheDrive) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  HostLink link(bus.SlavePath());
  SpeedPositionData data;
  data.headerCount = 1;
  data.headerPeriod = 10;
  data.positions = {100};
  data.speeds = {5};
  const FlashDownloadResult result = FlashDownloader().Download(link.Link(), data, 1);
  EXPECT_TRUE(result.Succeeded()) << DescribeFlashOutcome(result.outcome);
  // The last status entry of a verified download is the green completion text at position 5.
  EXPECT_EQ(result.status.back(), (StatusText{5, "完成", kGreen}));
  EXPECT_EQ(bus.LastFlashVerify(1), sim::VerifyResult::Match);
  const auto image = bus.FlashImage(1);
  ASSERT_GE(image.size(), 4u);
  // The image starts with the header, count 1 and period 10, followed by position 100 and speed 5.
  EXPECT_EQ(std::vector<std::uint16_t>(image.begin(), image.begin() + 4),
            (std::vector<std::uint16_t>{1, 10, 100, 5}));
}

// A header that claims more points than the file holds: the drive checks the words the header
// names, the console the words it wrote, and the drive rejects the image.
TEST(SimFlash, ImageDisagreeingWithItsHeaderIsRejected) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  HostLink link(bus.SlavePath());
  SpeedPositionData data;
  // The header claims two points but only one is supplied, so the drive checks more words than the
  // console wrote.
  data.headerCount = 2;
  data.headerPeriod = 10;
  data.positions = {100};
  data.speeds = {5};
  const FlashDownloadResult result = FlashDownloader().Download(link.Link(), data, 1);
  EXPECT_EQ(result.outcome, FlashOutcome::VerifyMismatch);
  EXPECT_EQ(result.status.back(), (StatusText{5, "校验错误", kLightGrey}));
  EXPECT_EQ(bus.LastFlashVerify(1), sim::VerifyResult::Mismatch);
}

}  // namespace
}  // namespace qlx
