// Requests on the line and what the bus answers: checks, addresses, codes, registers,
// broadcast, framing recovery and the device's life between clients.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "common/protocol/drive_protocol.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

TEST_F(BusTest, EachStationAnswersOnlyUnderItsOwnCheck) {
  StartBus(FastBus({{1, kCheckCrc}, {2, kCheckXor}}));
  struct Case {
    std::uint8_t station;
    std::int16_t mode;
    bool answered;
  };
  const Case cases[] = {{1, 0, true}, {1, 1, false}, {2, 1, true}, {2, 0, false}, {2, -1, true}};
  for (const Case& c : cases) {
    if (c.answered) {
      EXPECT_TRUE(host_->Exchange(c.station, code::kProbe, 0, 0, c.mode))
          << int(c.station) << "/" << c.mode;
    } else {
      EXPECT_FALSE(host_->SendExpectingSilence(c.station, code::kProbe, 0, 0, c.mode))
          << int(c.station);
    }
  }
  EXPECT_EQ(sim_->Line(1).checkMismatches, 1U);
  EXPECT_EQ(sim_->Line(2).checkMismatches, 1U);

  // The answer is the drive's own frame: address, code and words, checked as the station speaks.
  host_->Send(1, code::kProbe, 0, 0, 0);
  const auto frame = host_->ReadFrame(2000ms);
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, (kolvane::FrameBytes{0x01, 0x0E, 0, 0, 0, 0, 0x68, 0x0B}));
}

TEST_F(BusTest, RegistersReadInPairsAndWritesEcho) {
  StartBus(FastBus());
  const auto defaults = host_->Exchange(1, code::kReadPair, reg::kQlxPeriod, reg::kQueueAlarmLimit);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->word1, 10);
  EXPECT_EQ(defaults->word2, 20);

  const auto echo = host_->Exchange(1, code::kWriteRegister, reg::kQlxPeriod, 4);
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->word1, reg::kQlxPeriod);
  EXPECT_EQ(echo->word2, 4);
  const auto same = host_->Exchange(1, code::kReadPair, reg::kQlxPeriod, reg::kQlxPeriod);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->word1, 4);
  EXPECT_EQ(same->word2, 4);
  EXPECT_EQ(sim_->ReadRegister(1, reg::kQlxPeriod), 4);

  // Signed 32-bit values travel as two words.
  host_->Exchange(1, code::kWriteRegister, reg::kSineAmplitudeHigh, 0xFFFF);
  host_->Exchange(1, code::kWriteRegister, reg::kSineAmplitudeLow, 0xFFFF);
  const auto amplitude =
      host_->Exchange(1, code::kReadPair, reg::kSineAmplitudeHigh, reg::kSineAmplitudeLow);
  ASSERT_TRUE(amplitude);
  EXPECT_EQ(JoinWords(amplitude->word1, amplitude->word2), -1);

  const auto saved = host_->Exchange(1, code::kSaveToFlash, 0, 0);
  ASSERT_TRUE(saved);
  EXPECT_EQ(sim_->Counters(1).saves, 1U);

  host_->Exchange(1, code::kMotorEnable, 0, 0);
  EXPECT_EQ(host_->Exchange(1, code::kReadPair, reg::kEnableState, 41)->word1, 1);
  host_->Exchange(1, code::kMotorRelease, 0, 0);
  EXPECT_EQ(host_->Exchange(1, code::kReadPair, reg::kEnableState, 41)->word1, 0);
}

TEST_F(BusTest, AbsentStationsAndUnknownCodesGetNoAnswer) {
  StartBus(FastBus({{1, kCheckCrc}, {3, kCheckCrc}}));
  EXPECT_FALSE(host_->SendExpectingSilence(2, code::kProbe, 0, 0, 0));
  EXPECT_FALSE(host_->SendExpectingSilence(1, 0x42, 0, 0, 0));
  EXPECT_FALSE(host_->SendExpectingSilence(255, 0x42, 0, 0, 0));
  const BusCounters counters = sim_->Counters();
  EXPECT_EQ(counters.absentStation, 1U);
  EXPECT_EQ(counters.unknownCode, 2U);
  EXPECT_TRUE(host_->Exchange(3, code::kProbe, 0, 0));
}

TEST_F(BusTest, BroadcastRunsOnEveryStationOfItsCheckAndTheLowestAnswers) {
  StartBus(FastBus({{2, kCheckCrc}, {3, kCheckXor}, {5, kCheckXor}, {7, kCheckCrc}}));
  host_->Send(255, code::kMotorEnable, 0, 0, kCheckXor);
  const auto frame = host_->ReadFrame(2000ms);
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)[0], 3);
  EXPECT_TRUE(kolvane::CheckMatches(*frame, kCheckXor));
  EXPECT_FALSE(host_->ReadFrame(100ms)) << "only one station answers";
  EXPECT_EQ(sim_->ReadRegister(2, reg::kEnableState), 0);
  EXPECT_EQ(sim_->ReadRegister(3, reg::kEnableState), 1);
  EXPECT_EQ(sim_->ReadRegister(5, reg::kEnableState), 1);
  EXPECT_EQ(sim_->ReadRegister(7, reg::kEnableState), 0);

  const auto written = host_->Exchange(255, code::kWriteRegister, reg::kMotionMode, 1, kCheckCrc);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->word2, 1);
  EXPECT_EQ(sim_->ReadRegister(2, reg::kMotionMode), 1);
  EXPECT_EQ(sim_->ReadRegister(7, reg::kMotionMode), 1);
  EXPECT_EQ(sim_->ReadRegister(3, reg::kMotionMode), 0);
}

TEST_F(BusTest, FramingRecoversAfterALostByte) {
  // The library only writes whole frames, so a bare client plays the line that lost bytes.
  StartBus(FastBus(), false);
  TestHost raw(sim_->SlavePath());
  const kolvane::FrameBytes probe = kolvane::BuildFrame(1, code::kProbe, 0, 0, 0);
  raw.SendRaw(probe.data(), 5);
  ASSERT_TRUE(WaitFor([&] { return sim_->Counters().bytesDiscarded == 5; }));
  EXPECT_TRUE(raw.Exchange(1, code::kProbe, 0, 0));
  EXPECT_EQ(sim_->Counters().framesHeard, 1U);
}

TEST_F(BusTest, DevicePersistsBetweenClientsAndStaysExclusiveForEach) {
  StartBus(FastBus());
  ASSERT_TRUE(host_->Exchange(1, code::kWriteRegister, reg::kQlxPeriod, 7));
  host_.reset();
  host_ = std::make_unique<LinkHost>(sim_->SlavePath());
  const auto period = host_->Exchange(1, code::kReadPair, reg::kQlxPeriod, reg::kQlxPeriod);
  ASSERT_TRUE(period) << "a second client talks to the same drives";
  EXPECT_EQ(period->word1, 7);

  // Another user opening the device: refused while a client holds it, allowed once it closed.
  // (Root bypasses exclusive use, so the attempt runs as an unprivileged child.)
  auto otherUserOpens = [&]() -> int {
    if (geteuid() != 0) {
      const int fd = open(sim_->SlavePath().c_str(), O_RDWR | O_NOCTTY);
      if (fd >= 0) close(fd);
      return fd >= 0 ? 0 : errno;
    }
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      const int fd = open(sim_->SlavePath().c_str(), O_RDWR | O_NOCTTY);
      _exit(fd >= 0 ? 0 : (errno & 0x7F));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto eventuallyOpens = [&] {
    // The bus ends a left-over exclusive use when it sees the client close; give it a moment.
    int result = otherUserOpens();
    for (int attempt = 0; attempt < 400 && result == EBUSY; ++attempt) {
      std::this_thread::sleep_for(5ms);
      result = otherUserOpens();
    }
    return result;
  };
  if (geteuid() == 0) chmod(sim_->SlavePath().c_str(), 0666);
  EXPECT_EQ(otherUserOpens(), EBUSY);
  host_.reset();
  EXPECT_EQ(eventuallyOpens(), 0);

  // A client that dies without ending its exclusive use must not lock the device for good.
  auto careless = std::make_unique<TestHost>(sim_->SlavePath());
  EXPECT_EQ(otherUserOpens(), EBUSY);
  careless.reset();
  EXPECT_EQ(eventuallyOpens(), 0) << "exclusive use must end with the client's close";
  host_ = std::make_unique<LinkHost>(sim_->SlavePath());
  EXPECT_TRUE(host_->Exchange(1, code::kProbe, 0, 0));
}

TEST_F(BusTest, LineTimingDelaysAnswersByWireAndTurnaroundTime) {
  BusOptions options = FastBus();
  options.timing.baud = 9600;
  options.timing.turnaround = Micros(500);
  options.logPath = ::testing::TempDir() + "timing.log";
  StartBus(options);
  ASSERT_TRUE(host_->Exchange(1, code::kProbe, 0, 0));
  sim_->Stop();
  // The log states the scheduled delay: two frames of 8 bytes at 9600 baud plus the turnaround.
  std::FILE* log = std::fopen(options.logPath.c_str(), "r");
  ASSERT_NE(log, nullptr);
  char text[4096] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_NE(std::string(text, length).find("answer in 17.2 ms"), std::string::npos) << text;
}

}  // namespace
}  // namespace qlx::sim::test
