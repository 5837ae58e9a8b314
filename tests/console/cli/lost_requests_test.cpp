// Requests lost on the line before the drive hears them, during a stream and during a flash
// download: qlxctl runs as a process against the virtual drive, and what the drive holds is the
// judge. No point may reach the drive twice or be skipped, and no success may be reported for
// points or a flash image the drive does not have.
#include <gtest/gtest.h>

#include "sim/drivesim.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/console/cli/qlxctl_process.h"

namespace qlx {
namespace {

using test::Outcome;
using test::RunQlxctl;
using test::TempDir;

// A few distinct points, so a repeated or a skipped one shows.
const std::vector<std::pair<int, int>> kPoints{{11, 1}, {-22, 2}, {33, 3}, {-44, -4},
                                               {55, 5}, {-66, 6}, {77, -7}};

std::string TrajectoryText() {
  std::string text = std::to_string(kPoints.size()) + ";2\r\n";
  for (auto [p, s] : kPoints) text += std::to_string(p) + ";" + std::to_string(s) + "\r\n";
  return text;
}

sim::BusOptions LossyLine(double lose, std::uint64_t seed) {
  sim::BusOptions options;
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  options.eraseDelay = sim::Millis(10);
  options.faults.lose = lose;
  options.faults.seed = seed;
  return options;
}

void ExpectOneLineFailure(const Outcome& o) {
  EXPECT_NE(o.code, 0);
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.rfind("qlxctl: ", 0), 0U) << o.err;
}

// The drive consumes the file's points in order, wrapping, each once: a stream that ends early
// leaves a clean beginning, and one that reports success leaves all of them.
// The lines only lose requests and answer at once: an answer that is not in when due never
// comes, so the link need not wait long for it (--late-answer-ms). The streams run side by side.
TEST(LostRequests, AStreamNeverRepeatsOrSkipsAPoint) {
  constexpr int kTotal = 200;
  TempDir dir;
  const std::string file = dir.File("t.txt", TrajectoryText()).string();
  struct Stream {
    std::string mode;
    std::uint64_t seed;
    std::unique_ptr<sim::DriveSim> bus;
    Outcome outcome;
  };
  std::vector<Stream> streams;
  for (const char* mode : {"7a", "7c7d"}) {
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      streams.push_back({mode, seed, std::make_unique<sim::DriveSim>(LossyLine(0.2, seed)), {}});
    }
  }
  std::vector<std::thread> running;
  for (Stream& s : streams) {
    s.bus->Start();
    s.bus->WriteRegister(1, 313, 2);
    running.emplace_back([&s, &file] {
      s.outcome = RunQlxctl({"--port", s.bus->SlavePath(), "--check", "crc", "--late-answer-ms",
                             "20", "stream", file, "--points", std::to_string(kTotal), "--mode",
                             s.mode, "--run"});
    });
  }
  for (std::thread& t : running) t.join();

  for (Stream& s : streams) {
    SCOPED_TRACE("--mode " + s.mode + ", seed " + std::to_string(s.seed));
    const Outcome& o = s.outcome;
    const sim::ConsumedSummary consumed = s.bus->Consumed(1);
    ASSERT_TRUE(consumed.complete);
    EXPECT_GT(s.bus->Counters().requestsLost, 0U)
        << "the line lost nothing: the test shows nothing";
    for (std::size_t i = 0; i < consumed.points.size(); ++i) {
      const auto [p, v] = kPoints[i % kPoints.size()];
      ASSERT_EQ(consumed.points[i], (sim::QueuedPoint{p, v})) << "point " << i;
    }
    if (o.code == 0) {
      EXPECT_NE(o.out.find("sent " + std::to_string(kTotal) + " points"), std::string::npos)
          << o.out;
      EXPECT_EQ(consumed.count, static_cast<std::uint64_t>(kTotal));
    } else {
      ExpectOneLineFailure(o);
    }
  }
}

// "完成" only when the drive holds the file's image and its own checksum of it matched. The
// downloads run side by side: each waits out the console's three seconds after the erase.
TEST(LostRequests, AFlashDownloadReportsDoneOnlyForTheImageTheDriveHolds) {
  TempDir dir;
  std::string content = "24;5\r\n";
  for (int k = 0; k < 24; ++k)
    content += std::to_string(100 * k - 1500) + ";" + std::to_string(k % 9 - 4) + "\r\n";
  const std::string file = dir.File("f.txt", content).string();
  struct Download {
    double lose;
    std::uint64_t seed;
    std::unique_ptr<sim::DriveSim> bus;
    Outcome outcome;
  };
  std::vector<Download> downloads;
  for (const double lose : {0.05, 0.3}) {
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
      downloads.push_back({lose, seed, std::make_unique<sim::DriveSim>(LossyLine(lose, seed)), {}});
    }
  }
  std::vector<std::thread> running;
  for (Download& d : downloads) {
    d.bus->Start();
    running.emplace_back([&d, &file] {
      d.outcome = RunQlxctl({"--port", d.bus->SlavePath(), "--check", "crc", "--late-answer-ms",
                             "20", "flash", file});
    });
  }
  for (std::thread& t : running) t.join();

  int done = 0, failed = 0;
  for (Download& d : downloads) {
    SCOPED_TRACE("lose " + std::to_string(d.lose) + ", seed " + std::to_string(d.seed));
    const Outcome& o = d.outcome;
    EXPECT_GT(d.bus->Counters().requestsLost, 0U);
    if (o.out.find("完成") == std::string::npos) {
      ExpectOneLineFailure(o);
      ++failed;
      continue;
    }
    ++done;
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(d.bus->LastFlashVerify(1), sim::VerifyResult::Match);
    const std::vector<std::uint16_t> image = d.bus->FlashImage(1);
    ASSERT_EQ(image.size(), 50U);
    EXPECT_EQ(image[0], 24);
    EXPECT_EQ(image[1], 5);
    for (int k = 0; k < 24; ++k) {
      EXPECT_EQ(static_cast<std::int16_t>(image[2 + 2 * k]), 100 * k - 1500) << k;
      EXPECT_EQ(static_cast<std::int16_t>(image[3 + 2 * k]), k % 9 - 4) << k;
    }
  }
  // Both outcomes happen on these lines, so both branches above were judged.
  EXPECT_GT(done, 0);
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace qlx
