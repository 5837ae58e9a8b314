// The harsher line: requests lost before any drive hears them, error bursts and slipped bytes in
// both directions, and the count of damaged frames each frame check let through.
#include <algorithm>
#include <string>

#include "common/protocol/drive_protocol.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

TEST_F(BusTest, ALostRequestIsNeverHeardOrExecuted) {
  FaultOptions faults;
  faults.lose = 1;
  StartBus(WithFaults(faults));
  EXPECT_FALSE(host_->SendExpectingSilence(1, code::kWriteRegister, reg::kQlxPeriod, 7, kCheckCrc));
  EXPECT_TRUE(WaitFor([&] { return sim_->Counters().requestsLost == 1; }));
  EXPECT_EQ(sim_->Counters().framesHeard, 0U);
  EXPECT_EQ(sim_->Counters(1).requests, 0U);
  EXPECT_NE(sim_->ReadRegister(1, reg::kQlxPeriod), 7);
  EXPECT_NE(sim_->ReportJson().find("\"requests_lost\": 1"), std::string::npos);
}

TEST_F(BusTest, SomeRequestsAreLostAndTheRestAnsweredAsTheSeedSays) {
  FaultOptions faults;
  faults.lose = 0.5;
  faults.seed = 5;
  auto pattern = [&] {
    StartBus(WithFaults(faults));
    std::string answered;
    for (int i = 0; i < 16; ++i)
      answered += host_->Exchange(1, code::kProbe, 0, 0, kCheckCrc, 200ms) ? 'A' : '-';
    const BusCounters counters = sim_->Counters();
    TearDown();
    EXPECT_EQ(static_cast<std::uint64_t>(std::count(answered.begin(), answered.end(), '-')),
              counters.requestsLost);
    EXPECT_EQ(counters.requestsLost + counters.framesHeard, 16U);
    return answered;
  };
  const std::string first = pattern();
  EXPECT_EQ(pattern(), first);
  EXPECT_NE(first.find('A'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
}

// Neither check lets a burst of up to 16 bits through: no damaged request is executed, so
// nothing is answered.
TEST_F(BusTest, BurstsOfUpTo16BitsPassNeitherCheck) {
  FaultOptions faults;
  faults.burst = 1;
  StartBus(WithFaults(faults, {{1, kCheckCrc}, {2, kCheckXor}}));
  for (int i = 0; i < 20; ++i) {
    const std::uint8_t station = static_cast<std::uint8_t>(1 + i % 2);
    EXPECT_FALSE(host_->SendExpectingSilence(station, code::kWriteRegister, reg::kQlxPeriod,
                                             static_cast<std::uint16_t>(100 + i),
                                             station == 1 ? kCheckCrc : kCheckXor));
  }
  EXPECT_TRUE(WaitFor([&] { return sim_->Counters().requestsDamaged == 20; }));
  const BusCounters counters = sim_->Counters();
  EXPECT_EQ(counters.answersScheduled, 0U);
  for (const CheckTally& tally : counters.checks) {
    EXPECT_GT(tally.damagedRequests, 0U);
    EXPECT_EQ(tally.requestsPassed, 0U);
  }
  EXPECT_EQ(sim_->Counters(1).requests + sim_->Counters(2).requests, 0U);
}

// Longer bursts and slipped bytes do get through now and then: whatever a drive executed had a
// check that matched, and the report says how many damaged frames each check let pass.
TEST_F(BusTest, DamagedFramesThatPassACheckAreCountedForThatCheck) {
  FaultOptions faults;
  faults.burst = 0.5;
  faults.burstMinBits = 17;
  faults.burstMaxBits = 64;
  faults.slip = 0.2;
  faults.seed = 3;
  StartBus(WithFaults(faults, {{1, kCheckCrc}, {2, kCheckXor}}));
  for (int i = 0; i < 60; ++i) {
    const std::uint8_t station = static_cast<std::uint8_t>(1 + i % 2);
    host_->Exchange(station, code::kProbe, 0, 0, station == 1 ? kCheckCrc : kCheckXor, 100ms);
  }
  const BusCounters counters = sim_->Counters();
  EXPECT_GT(counters.requestsDamaged, 0U);
  EXPECT_GT(counters.answersDamaged, 0U);
  EXPECT_GT(counters.bytesDiscarded, 0U) << "slipped frames leave partial frames behind";
  for (std::uint8_t station : {1, 2}) {
    const LineCounters line = sim_->Line(station);
    EXPECT_EQ(sim_->Counters(station).requests, line.frames - line.checkMismatches) << int{station};
  }
  for (const CheckTally& tally : counters.checks) {
    EXPECT_LE(tally.requestsPassed, tally.damagedRequests);
    EXPECT_LE(tally.answersPassed, tally.damagedAnswers);
  }
  const std::string report = sim_->ReportJson();
  EXPECT_NE(report.find("\"checks\": {\"crc\": {\"damaged_requests\": "), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"xor\": {\"damaged_requests\": "), std::string::npos);
}

// Answers garbled on their way back count against the check of the station that sent them; a
// flipped bit never passes.
TEST_F(BusTest, CorruptedAnswersAreCountedAsDamagedAndNonePasses) {
  FaultOptions faults;
  faults.corrupt = 1;
  StartBus(WithFaults(faults, {{1, kCheckXor}}));
  for (int i = 0; i < 10; ++i)
    EXPECT_FALSE(host_->Exchange(1, code::kProbe, 0, 0, kCheckXor, 100ms));
  const BusCounters counters = sim_->Counters();
  EXPECT_EQ(counters.checks[1].damagedAnswers, 10U);
  EXPECT_EQ(counters.checks[1].answersPassed, 0U);
  EXPECT_EQ(counters.checks[0].damagedAnswers, 0U);
}

}  // namespace
}  // namespace qlx::sim::test
