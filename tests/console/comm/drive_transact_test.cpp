#include <gtest/gtest.h>

#include <thread>

#include "common/protocol/drive_protocol.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/patient_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

TEST(DriveTransact, EchoMismatchIsRetriedWithTheOriginalWords) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t index) {
    if (request.code == code::kWriteRegister && index == 0) return Reply::Words(313, 11);
    return Reply::Default();
  });
  HostLink link(drive.Path());
  // The drive answers every request: on a busy machine its answer may come late, not never.
  link.Link().SetTiming(test::PatientTiming());
  ASSERT_TRUE(link.Opened());

  std::uint16_t reg = 313, value = 10;
  EXPECT_TRUE(link.Link().Transact(code::kWriteRegister, reg, 1, value));
  EXPECT_EQ(reg, 313);
  EXPECT_EQ(value, 10);
  const auto requests = drive.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.code, code::kWriteRegister);
    EXPECT_EQ(request.word1, 313);
    EXPECT_EQ(request.word2, 10);
  }
}

TEST(DriveTransact, FailedExchangeKeepsLastAcceptedAnswerAndResendsTheRequest) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    if (request.code == code::kWriteRegister) return Reply::Words(313, 11);
    return Reply::Default();
  });
  HostLink link(drive.Path());

  std::uint16_t reg = 313, value = 10;
  EXPECT_FALSE(link.Link().Transact(code::kWriteRegister, reg, 1, value));
  EXPECT_EQ(value, 11);  // the answer was accepted, only its echo was wrong
  const auto requests = drive.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) EXPECT_EQ(request.word2, 10);
}

TEST(DriveTransact, ReadAnsweredOnlyAtTheSecondAttemptReturnsThoseWords) {
  FakeDrive drive;
  drive.Set(313, 10);
  drive.Set(314, 20);
  drive.SetHook([](const kolvane::FrameFields&, std::size_t index) {
    return index == 0 ? Reply::Silent() : Reply::Default();
  });
  HostLink link(drive.Path());

  const auto values = link.Link().ReadPair(1, 313, 314);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->first, 10);
  EXPECT_EQ(values->second, 20);
  EXPECT_EQ(drive.FrameCount(), 2u);
}

// Answers the host must reject: nothing, a swapped check, seven bytes. None may touch the
// caller's words, and each costs all three attempts.
TEST(DriveTransact, RejectedAnswersLeaveTheWordsAndCostThreeAttempts) {
  const auto good = kolvane::BuildFrame(1, 0x95, 0x1234, 0x5678, 0);
  std::vector<std::uint8_t> swapped(good.begin(), good.end());
  std::swap(swapped[6], swapped[7]);
  const std::vector<std::uint8_t> seven(good.begin(), good.begin() + 7);
  const std::vector<Reply> replies{Reply::Silent(), Reply::Raw(swapped), Reply::Raw(seven)};

  for (const Reply& reply : replies) {
    FakeDrive drive;
    drive.SetHook([reply](const kolvane::FrameFields&, std::size_t) { return reply; });
    HostLink link(drive.Path());
    std::uint16_t first = 310, second = 311;
    EXPECT_FALSE(link.Link().Transact(code::kReadPair, first, 1, second));
    EXPECT_EQ(first, 310);
    EXPECT_EQ(second, 311);
    EXPECT_EQ(drive.FrameCount(), 3u);
  }
}

TEST(DriveTransact, ProbeWithoutAnOpenPortStaysOffTheLine) {
  FakeDrive drive;
  DriveLink closed;
  { HostLink link(drive.Path()); }
  EXPECT_FALSE(closed.ProbeStation(1));
  EXPECT_EQ(drive.FrameCount(), 0u);
}

// Two threads reading different registers at once: with the lock held for the whole exchange
// every answer belongs to its own request.
TEST(DriveTransact, ConcurrentExchangesNeverCross) {
  FakeDrive drive;
  for (std::uint16_t reg = 100; reg < 104; ++reg)
    drive.Set(reg, static_cast<std::uint16_t>(reg * 7));
  HostLink link(drive.Path());
  // The drive answers every request: on a busy machine its answer may come late, not never.
  link.Link().SetTiming(test::PatientTiming());

  auto reader = [&link](std::uint16_t a, std::uint16_t b, int* mismatches) {
    for (int i = 0; i < 40; ++i) {
      const auto values = link.Link().ReadPair(1, a, b);
      if (!values || values->first != a * 7 || values->second != b * 7) ++*mismatches;
    }
  };
  int mismatchesA = 0, mismatchesB = 0;
  std::thread a(reader, 100, 101, &mismatchesA);
  std::thread b(reader, 102, 103, &mismatchesB);
  a.join();
  b.join();
  EXPECT_EQ(mismatchesA, 0);
  EXPECT_EQ(mismatchesB, 0);
  EXPECT_EQ(drive.FrameCount(), 80u);
}

}  // namespace
}  // namespace qlx
