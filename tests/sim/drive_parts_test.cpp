// The drive's building blocks on their own: flash, queue ring, framing, faults, options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/consumed_log.h"
#include "sim/fault_injector.h"
#include "sim/flash_memory.h"
#include "sim/frame_assembler.h"
#include "sim/point_queue.h"
#include "sim/sim_options.h"
#include "sim/station.h"

namespace qlx::sim {
namespace {

// The header {1, 10} announces one point, so 2*1+2 = 4 words are checked. The stored constant is
// the checksum these four words must produce for Verify to match.
TEST(FlashMemory, VerifiesOnlyTheImageItsHeaderDescribesAgainstTheStoredChecksum) {
  FlashMemory flash;
  flash.Erase();
  const std::uint16_t image[] = {1, 10, 100, 5};
  for (std::uint16_t i = 0; i < 4; ++i) ASSERT_TRUE(flash.Write(i, image[i]));
  flash.Write(4, 0x1234);  // beyond 2N+2 words: not covered
  flash.StoreChecksum(0xE195D49AU);
  EXPECT_EQ(flash.Verify(), VerifyResult::Match);
  // Points skips the two header words and pairs the rest into position and speed.
  EXPECT_EQ(flash.Points(), (std::vector<QueuedPoint>{{100, 5}}));

  // Programming without an erase can only clear bits, as on a real part.
  flash.Write(2, 0x0F0F);
  // Programming can only clear bits: 100 is 0x0064, and 0x0064 & 0x0F0F gives 0x0004, so the word
  // reads 4.
  EXPECT_EQ(flash.Word(2), 100 & 0x0F0F);
  EXPECT_EQ(flash.Verify(), VerifyResult::Mismatch);
  // kFlashWords is one past the last index, so the write is refused.
  EXPECT_FALSE(flash.Write(kFlashWords, 1));

  // A header claiming more words than the flash holds never matches.
  flash.Erase();
  // A header of 5000 points asks for 2*5000+2 = 10002 words.
  flash.Write(0, 5000);
  flash.StoreChecksum(0);
  EXPECT_EQ(flash.Verify(), VerifyResult::Mismatch);
}

// State takes whether the drive runs and the alarm limit. Empty wins over running, and a stopped
// queue with points is always Normal.
TEST(PointQueue, ReportsStateAsTheHostReadsIt) {
  PointQueue queue;
  EXPECT_EQ(queue.State(false, 20), QueueState::Empty);
  EXPECT_EQ(queue.State(true, 20), QueueState::Empty);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(queue.Push({i, i}));
  EXPECT_EQ(queue.State(false, 20), QueueState::Normal);
  EXPECT_EQ(queue.State(true, 20), QueueState::LackingData);
  // A count of 10 against a limit of 10 is not lacking, so the comparison is strictly below the
  // limit.
  EXPECT_EQ(queue.State(true, 10), QueueState::Normal);
  for (int i = 10; i < PointQueue::kCapacity; ++i) ASSERT_TRUE(queue.Push({i, i}));
  // The loop pushes kCapacity points in total. The ring keeps one slot free, so head equal to tail
  // means empty, and 127 points means full.
  EXPECT_EQ(queue.Count(), 127);
  // Full is reported even though 127 is below the limit of 200.
  EXPECT_EQ(queue.State(true, 200), QueueState::Full);
  EXPECT_FALSE(queue.Push({999, 0}));

  // Wrap-around: consume some, refill, and the order is kept.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(queue.Pop()->position, i);
  // After 127 pushes head is 0 and tail is 127. Popping 100 moves head to 100, and 73 more pushes
  // bring tail to (127+73)%128 = 72.
  for (int i = 127; i < 200; ++i) ASSERT_TRUE(queue.Push({i, i}));
  EXPECT_LT(queue.Tail(), queue.Head());
  // (72 - 100 + 128) % 128 = 100, which matches the 27 points left plus the 73 added.
  EXPECT_EQ(queue.Count(), (queue.Tail() - queue.Head() + 128) % 128);
  const std::vector<QueuedPoint> contents = queue.Contents();
  ASSERT_EQ(contents.size(), 100U);
  for (std::size_t i = 0; i < contents.size(); ++i)
    EXPECT_EQ(contents[i].position, static_cast<int>(100 + i));
}

TEST(FrameAssembler, APauseInsideAFrameDropsOnlyThatFrame) {
  using namespace std::chrono_literals;
  // A pause longer than 10 ms between bytes ends a partial frame.
  FrameAssembler assembler(Millis(10));
  const TimePoint t0{};
  const kolvane::FrameBytes a = kolvane::BuildFrame(1, 0x0E, 0, 0, 0);
  const kolvane::FrameBytes b = kolvane::BuildFrame(1, 0x95, 313, 314, 0);

  // Seven bytes of a frame whose last byte got lost, then the next frame after a pause.
  EXPECT_TRUE(assembler.Feed(a.data(), 7, t0).frames.empty());
  // The 30 ms pause exceeds the 10 ms gap, so the seven waiting bytes are dropped and b is
  // assembled on its own.
  const FrameAssembler::Result later = assembler.Feed(b.data(), 8, t0 + 30ms);
  EXPECT_EQ(later.dropped, 7U);
  ASSERT_EQ(later.frames.size(), 1U);
  EXPECT_EQ(later.frames[0], b);

  // Bytes arriving in pieces without a pause make one frame; two frames at once make two.
  EXPECT_TRUE(assembler.Feed(a.data(), 3, t0 + 40ms).frames.empty());
  // A 1 ms gap stays within the limit, so the two pieces join into one 8-byte frame.
  EXPECT_EQ(assembler.Feed(a.data() + 3, 5, t0 + 41ms).frames.size(), 1U);
  std::vector<std::uint8_t> both(a.begin(), a.end());
  both.insert(both.end(), b.begin(), b.end());
  // Sixteen bytes arriving at once split into two 8-byte frames.
  EXPECT_EQ(assembler.Feed(both.data(), both.size(), t0 + 50ms).frames.size(), 2U);

  // With no partial frame pending, there is no deadline.
  EXPECT_EQ(assembler.Deadline(), TimePoint::max());
  assembler.Feed(a.data(), 2, t0 + 60ms);
  EXPECT_EQ(assembler.Expire(t0 + 65ms), 0U);
  // At 65 ms the two bytes are 5 ms old and kept. At 71 ms they are 11 ms old, past the 10 ms gap,
  // so Expire discards both and returns 2.
  EXPECT_EQ(assembler.Expire(t0 + 71ms), 2U);
}

// Two injectors with the same seed must decide identically, step by step. A drop share of 0.2 over
// 2000 decisions expects about 400 drops, and the test allows 300 to 500.
TEST(FaultInjector, SameSeedSameFaultsAndSharesRoughlyHeld) {
  FaultOptions options;
  options.drop = 0.2;
  options.corrupt = 0.1;
  options.seed = 42;
  FaultInjector first(options);
  FaultInjector second(options);
  int drops = 0;
  for (int i = 0; i < 2000; ++i) {
    const FaultDecision a = first.Decide(false);
    const FaultDecision b = second.Decide(false);
    ASSERT_EQ(a.drop, b.drop);
    ASSERT_EQ(a.corrupt, b.corrupt);
    ASSERT_EQ(a.corruptByte, b.corruptByte);
    // wrongEcho is left at zero, so it must never fire.
    EXPECT_FALSE(a.wrongEcho);
    drops += a.drop ? 1 : 0;
  }
  EXPECT_GT(drops, 300);
  EXPECT_LT(drops, 500);

  options.silentAfter = 3;
  FaultInjector silent(options);
  // With silentAfter at 3, the third frame is still heard and the fourth is not.
  EXPECT_FALSE(silent.Silent(3));
  EXPECT_TRUE(silent.Silent(4));
}

// A log keeping 3 holds the first three and the last three points. Count still sees all ten, and
// Complete is false because points in between were not kept.
TEST(ConsumedLog, KeepsBothEndsAndHashesEverything) {
  ConsumedLog log(3);
  std::vector<QueuedPoint> all;
  for (int i = 0; i < 10; ++i) {
    all.push_back({i, -i});
    log.Add(all.back());
  }
  EXPECT_EQ(log.Count(), 10U);
  EXPECT_FALSE(log.Complete());
  EXPECT_EQ(log.Kept(),
            (std::vector<QueuedPoint>{{0, 0}, {1, -1}, {2, -2}, {7, -7}, {8, -8}, {9, -9}}));
  EXPECT_EQ(log.Hash(), ConsumedLog::HashOf(all));
  std::swap(all[3], all[4]);
  // Swapping two points changes the hash, so the hash depends on the order of points, not just the
  // set.
  EXPECT_NE(log.Hash(), ConsumedLog::HashOf(all));
}

struct OptionCase {
  std::vector<std::string> arguments;
  std::vector<StationConfig> stations;
};

TEST(CommandLine, ParsesStationsAndCheckModes) {
  const OptionCase cases[] = {
      {{}, {{1, kCheckCrc}}},
      {{"--stations", "1,2,3", "--check", "xor"}, {{1, kCheckXor}, {2, kCheckXor}, {3, kCheckXor}}},
      {{"--check=2:xor,1:crc", "--stations=1,2,5"},
       {{1, kCheckCrc}, {2, kCheckXor}, {5, kCheckCrc}}},
  };
  for (const OptionCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    ASSERT_EQ(line.bus.stations.size(), c.stations.size());
    for (std::size_t i = 0; i < c.stations.size(); ++i) {
      EXPECT_EQ(line.bus.stations[i].address, c.stations[i].address);
      EXPECT_EQ(line.bus.stations[i].checkMode, c.stations[i].checkMode);
    }
  }
}

TEST(CommandLine, ReadsTimingFaultsAndOutputs) {
  const CommandLine line = ParseCommandLine(
      {"--baud",       "9600",   "--turnaround-us", "50",     "--drop",     "5%",
       "--corrupt",    "0.25",   "--delay",         "1",      "--delay-ms", "70",
       "--wrong-echo", "0.5",    "--silent-after",  "12",     "--seed",     "7",
       "--erase-ms",   "20",     "--save-ms",       "30",     "--log",      "l.txt",
       "--report",     "r.json", "--link",          "/tmp/x", "--keep",     "5"});
  const BusOptions& bus = line.bus;
  EXPECT_EQ(bus.timing.baud, 9600U);
  // Eight bytes of 10 bits at 9600 baud take 8333.3 µs, which is stored as 8334.
  EXPECT_EQ(bus.timing.WireTime(8).count(), 8334);
  EXPECT_EQ(bus.timing.turnaround.count(), 50);
  // A percent value is divided by 100, so 5% becomes 0.05.
  EXPECT_DOUBLE_EQ(bus.faults.drop, 0.05);
  EXPECT_DOUBLE_EQ(bus.faults.corrupt, 0.25);
  EXPECT_DOUBLE_EQ(bus.faults.delay, 1.0);
  EXPECT_EQ(bus.faults.delayBy.count(), 70);
  EXPECT_DOUBLE_EQ(bus.faults.wrongEcho, 0.5);
  EXPECT_EQ(bus.faults.silentAfter, 12);
  EXPECT_EQ(bus.faults.seed, 7U);
  EXPECT_EQ(bus.eraseDelay.count(), 20);
  EXPECT_EQ(bus.saveDelay.count(), 30);
  EXPECT_EQ(bus.logPath, "l.txt");
  EXPECT_EQ(bus.reportPath, "r.json");
  EXPECT_EQ(bus.linkPath, "/tmp/x");
  EXPECT_EQ(bus.keepConsumed, 5U);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);

  // A burst size can be a range such as 3-40, or a single number that sets both ends.
  const FaultOptions harsh = ParseCommandLine({"--lose", "10%", "--burst", "0.5", "--burst-bits",
                                               "3-40", "--slip", "0.01"})
                                 .bus.faults;
  EXPECT_DOUBLE_EQ(harsh.lose, 0.1);
  EXPECT_DOUBLE_EQ(harsh.burst, 0.5);
  EXPECT_EQ(harsh.burstMinBits, 3);
  EXPECT_EQ(harsh.burstMaxBits, 40);
  EXPECT_DOUBLE_EQ(harsh.slip, 0.01);
  const FollowModel follow =
      ParseCommandLine({"--lag-ms", "2.5", "--max-speed", "3", "--max-accel=0.01"}).bus.follow;
  EXPECT_DOUBLE_EQ(follow.lagMs, 2.5);
  EXPECT_DOUBLE_EQ(follow.maxSpeed, 3);
  EXPECT_DOUBLE_EQ(follow.maxAccel, 0.01);
  const FollowModel unchanged = ParseCommandLine({}).bus.follow;
  // Without follow options, the lag keeps the station's default and no limit is active.
  EXPECT_DOUBLE_EQ(unchanged.lagMs, Station::kFollowLagMs);
  EXPECT_FALSE(unchanged.Limited());
  const FaultOptions single = ParseCommandLine({"--burst-bits", "16"}).bus.faults;
  EXPECT_EQ(single.burstMinBits, 16);
  EXPECT_EQ(single.burstMaxBits, 16);
}

TEST(LineDamage, BurstsFlipTheirEndsAndSlipsMoveTheBytesAfterThem) {
  FaultOptions options;
  options.burst = 1;
  options.slip = 1;
  // Equal minimum and maximum force every burst to be exactly 5 bits long.
  options.burstMinBits = 5;
  options.burstMaxBits = 5;
  FaultInjector line(options);
  const kolvane::FrameBytes frame = kolvane::BuildFrame(1, 0x95, 310, 311, 0);
  for (int i = 0; i < 200; ++i) {
    const LineDamage damage = line.DecideLine(true);
    ASSERT_EQ(damage.burstBits, 5);
    // 0x11 sets bits 0 and 4, the two ends of a 5-bit span, and shifting by 5 proves no higher bit
    // is set.
    EXPECT_EQ(damage.burstPattern & 0x11U, 0x11U) << "the first and the last bit flip";
    EXPECT_EQ(damage.burstPattern >> 5, 0U);
    ASSERT_TRUE(damage.slip);
    std::vector<bool> damaged;
    const std::vector<std::uint8_t> bytes = damage.Apply(frame.data(), &damaged);
    // A slip either inserts a byte or removes one, so the 8-byte frame becomes 9 or 7 bytes.
    ASSERT_EQ(bytes.size(), damage.slipInserts ? 9U : 7U);
    ASSERT_EQ(damaged.size(), bytes.size());
    // Bytes before the slip are the frame's own, with the burst's flips; the burst then lies
    // within five bits: at most two bytes differ before the slip.
    int flippedBefore = 0;
    for (int k = 0; k < damage.slipPosition; ++k) {
      EXPECT_EQ(damaged[static_cast<std::size_t>(k)],
                bytes[static_cast<std::size_t>(k)] != frame[static_cast<std::size_t>(k)]);
      flippedBefore += damaged[static_cast<std::size_t>(k)] ? 1 : 0;
    }
    // A 5-bit span can cross one byte boundary at most, so it touches no more than two bytes.
    EXPECT_LE(flippedBefore, 2);
    if (damage.slipInserts) {
      EXPECT_EQ(bytes[static_cast<std::size_t>(damage.slipPosition)], damage.slipByte);
    }
  }
  // Requests may be lost, answers never are.
  options.lose = 1;
  FaultInjector lossy(options);
  EXPECT_TRUE(lossy.DecideLine(true).lost);
  EXPECT_FALSE(lossy.DecideLine(false).lost);
}

TEST(CommandLine, RefusesWhatMakesNoSense) {
  // Refused inputs include: station 0, a duplicate, eleven stations, an unknown mode, a check for
  // an unlisted station, shares above 1 or not numbers, negative or missing baud, burst bits
  // outside 1 to 64 or reversed or open, an unknown option, zero or suffixed lag, negative speed,
  // NaN and an empty value.
  const std::vector<std::vector<std::string>> bad = {
      {"--stations", "0"},     {"--stations", "1,1"},  {"--stations", "1,2,3,4,5,6,7,8,9,10,11"},
      {"--check", "parity"},   {"--check", "3:xor"},   {"--drop", "1.5"},
      {"--drop", "x"},         {"--baud", "-1"},       {"--baud"},
      {"--lose", "2"},         {"--burst-bits", "0"},  {"--burst-bits", "65"},
      {"--burst-bits", "9-3"}, {"--burst-bits", "3-"}, {"--frobnicate"},
      {"--lag-ms", "0"},       {"--lag-ms", "20ms"},   {"--max-speed", "-2"},
      {"--max-accel", "nan"},  {"--max-accel", ""},
  };
  for (const auto& arguments : bad) {
    // The first argument names the case that failed to throw.
    EXPECT_THROW(ParseCommandLine(arguments), std::invalid_argument) << arguments[0];
  }
}

}  // namespace
}  // namespace qlx::sim
