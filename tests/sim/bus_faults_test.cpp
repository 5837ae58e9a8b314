// Injected faults on the line: lost, garbled, late and wrongly echoed answers, a line that goes
// dead, and the same faults again for the same seed.
#include <string>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

// Each request leaves one mark in a string: '-' when the bus counted a dropped answer, 'A' when an
// answer arrived, '?' when neither happened. The same seed must give the same string twice, and
// another seed a different one.
TEST_F(BusTest, DroppedAnswersFollowTheSeed) {
  FaultOptions faults;
  faults.drop = 0.5;
  faults.seed = 99;
  // The lambda starts a fresh bus on every call, so the injector restarts from its seed. It
  // captures faults by reference, so the seed change before the third call reaches that run.
  auto pattern = [&] {
    StartBus(WithFaults(faults));
    std::string answered;
    for (std::uint64_t i = 1; i <= 24; ++i) {
      const std::uint64_t droppedBefore = sim_->Counters().answersDropped;
      host_->Send(1, code::kProbe, 0, 0, kCheckCrc);
      // Waiting until the bus has heard this request means it has already decided whether to drop
      // the answer, so comparing the drop counter afterwards tells which way it went.
      EXPECT_TRUE(WaitFor([&] { return sim_->Counters().framesHeard == i; }));
      if (sim_->Counters().answersDropped != droppedBefore) {
        answered += '-';
      } else {
        answered += host_->ReadFrame(2000ms) ? 'A' : '?';
      }
    }
    const std::uint64_t dropped = sim_->Counters().answersDropped;
    // Tearing down here resets the host and stops the simulator, so the next call can start a new
    // bus.
    TearDown();
    // Each '-' stands for exactly one counted drop, so the marks and the counter must agree.
    EXPECT_EQ(static_cast<std::size_t>(std::count(answered.begin(), answered.end(), '-')), dropped);
    return answered;
  };
  const std::string first = pattern();
  EXPECT_EQ(pattern(), first);
  // With a drop share of 0.5 over 24 requests, both outcomes must appear, so a pattern that is all
  // one kind cannot pass.
  EXPECT_NE(first.find('A'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
  faults.seed = 100;
  EXPECT_NE(pattern(), first);
}

// With corrupt at 1, every answer is damaged. The pair read returns the defaults 10 and 20, so the
// expected clean frame can be built locally and compared bit by bit.
TEST_F(BusTest, CorruptedAnswersArriveWithOneBitFlipped) {
  FaultOptions faults;
  faults.corrupt = 1;
  StartBus(WithFaults(faults));
  for (int i = 0; i < 5; ++i) {
    host_->Send(1, code::kReadPair, reg::kQlxPeriod, reg::kQueueAlarmLimit, kCheckCrc);
    const auto frame = host_->ReadFrame(2000ms);
    ASSERT_TRUE(frame);
    const kolvane::FrameBytes clean = kolvane::BuildFrame(1, code::kReadPair, 10, 20, kCheckCrc);
    int flipped = 0;
    for (std::size_t b = 0; b < clean.size(); ++b)
      flipped += __builtin_popcount((*frame)[b] ^ clean[b]);
    EXPECT_EQ(flipped, 1);
    // A single flipped bit is enough to fail the CRC check.
    EXPECT_FALSE(kolvane::CheckMatches(*frame, kCheckCrc));
  }
}

TEST_F(BusTest, DelayedAnswersComeLate) {
  FaultOptions faults;
  faults.delay = 1;
  faults.delayBy = Millis(300);
  StartBus(WithFaults(faults));
  host_->Send(1, code::kProbe, 0, 0, kCheckCrc);
  // The answer is held back 300 ms, so a 60 ms read must come back empty, while the longer read
  // still receives it.
  EXPECT_FALSE(host_->ReadFrame(60ms));
  EXPECT_TRUE(host_->ReadFrame(3000ms));
  EXPECT_EQ(sim_->Counters().answersDelayed, 1U);
}

TEST_F(BusTest, WrongEchoAltersOnlyEchoAnswers) {
  FaultOptions faults;
  faults.wrongEcho = 1;
  StartBus(WithFaults(faults));
  const auto written = host_->Exchange(1, code::kWriteRegister, reg::kQlxPeriod, 10);
  ASSERT_TRUE(written) << "the frame itself is sound";
  // The wrong echo changes the words, yet the frame still passes its check, which is why the
  // exchange succeeds.
  EXPECT_FALSE(written->word1 == reg::kQlxPeriod && written->word2 == 10);
  const auto read = host_->Exchange(1, code::kReadPair, reg::kQlxPeriod, reg::kQueueAlarmLimit);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->word1, 10);
  EXPECT_EQ(read->word2, 20);
}

TEST_F(BusTest, SilentAfterNFramesHearsNothingMore) {
  FaultOptions faults;
  faults.silentAfter = 3;
  StartBus(WithFaults(faults));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(host_->Exchange(1, code::kProbe, 0, 0)) << i;
  // Three frames have been heard, so from the fourth on the line stays silent. This write is never
  // applied, and the register keeps its default of 10.
  EXPECT_FALSE(host_->SendExpectingSilence(1, code::kWriteRegister, reg::kQlxPeriod, 5, kCheckCrc));
  EXPECT_EQ(sim_->ReadRegister(1, reg::kQlxPeriod), 10)
      << "a dead line delivers nothing to the drive";
  EXPECT_FALSE(host_->SendExpectingSilence(1, code::kProbe, 0, 0, kCheckCrc));
  EXPECT_EQ(sim_->Counters().framesIgnoredSilent, 2U);
}

}  // namespace
}  // namespace qlx::sim::test
