// The point queue over the line: filling until full, the state register, and draining at the
// QLX period while running, with every point consumed once and in order.
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "tests/sim/bus_fixture.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

struct QueueView {
  std::uint16_t state = 0;
  std::uint16_t head = 0;
  std::uint16_t tail = 0;
};

class QueueTest : public BusTest {
 protected:
  QueueView Read() {
    QueueView view;
    const auto state = host_->Exchange(1, code::kReadPair, reg::kQueueState, reg::kQueueState);
    const auto ends = host_->Exchange(1, code::kReadPair, reg::kQueueHead, reg::kQueueTail);
    EXPECT_TRUE(state && ends);
    if (state) view.state = state->word1;
    if (ends) {
      view.head = ends->word1;
      view.tail = ends->word2;
    }
    return view;
  }
  bool Write(std::uint16_t number, std::uint16_t value) {
    return host_->Exchange(1, code::kWriteRegister, number, value).has_value();
  }
};

TEST_F(QueueTest, FillsToFullAndReportsEveryState) {
  StartBus(FastBus());
  ASSERT_TRUE(Write(reg::kQlxPeriod, 60000));  // nothing is consumed during this test
  ASSERT_TRUE(Write(reg::kQueueAlarmLimit, 30));
  EXPECT_EQ(Read().state, 1);  // empty

  std::vector<QueuedPoint> sent;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(host_->Exchange(1, code::kQueuePoint, static_cast<std::uint16_t>(i * 3), 2));
    sent.push_back({i * 3, 2});
  }
  EXPECT_EQ(Read().state, 3);  // stopped: normal whatever the count
  ASSERT_TRUE(Write(reg::kStartStop, 1));
  EXPECT_EQ(Read().state, 2);  // running below the alarm limit: lacking data

  int accepted = 10;
  for (QueueView view = Read(); view.state != 0; view = Read()) {
    ASSERT_LT(accepted, 200) << "the queue never reported full";
    ASSERT_NE((view.tail + 1) % 128, view.head);
    ASSERT_TRUE(host_->Exchange(1, code::kQueuePointPosition, 0xFFFF,
                                static_cast<std::uint16_t>(-accepted)));
    ASSERT_TRUE(host_->Exchange(1, code::kQueuePointSpeed, 1, 0));
    sent.push_back({-accepted, 1});
    ++accepted;
    if (accepted == 40) {
      EXPECT_EQ(Read().state, 3);
    }
  }
  EXPECT_EQ(accepted, 127);
  const QueueView full = Read();
  EXPECT_EQ((full.tail - full.head + 128) % 128, 127);
  EXPECT_EQ(sim_->QueueContents(1), sent);

  ASSERT_TRUE(Write(reg::kClearQueue, 1));
  const QueueView cleared = Read();
  EXPECT_EQ(cleared.state, 1);
  EXPECT_EQ(cleared.head, cleared.tail);
}

TEST_F(QueueTest, StreamedPointsDrainInOrderWhileRunning) {
  StartBus(FastBus());
  ASSERT_TRUE(Write(reg::kQlxPeriod, 2));
  ASSERT_TRUE(Write(reg::kMotionMode, 0));
  host_->Exchange(1, code::kMotorEnable, 0, 0);

  // Feed as the console does: look at the state and the ends, send while there is room.
  std::vector<QueuedPoint> sent;
  const int total = 400;
  bool running = false;
  while (static_cast<int>(sent.size()) < total) {
    const QueueView view = Read();
    if (view.state == 0 || (view.tail + 1) % 128 == view.head) continue;
    const QueuedPoint point{static_cast<std::int32_t>(sent.size() % 50) - 25,
                            static_cast<std::int32_t>(sent.size() % 7)};
    if (host_->Exchange(1, code::kQueuePoint, static_cast<std::uint16_t>(point.position),
                        static_cast<std::uint16_t>(point.speed))) {
      sent.push_back(point);
    }
    if (!running && sent.size() == 100) running = Write(reg::kStartStop, 1);
  }
  ASSERT_TRUE(WaitFor([&] { return sim_->Consumed(1).count == sent.size(); }));
  const ConsumedSummary consumed = sim_->Consumed(1);
  EXPECT_EQ(consumed.points, sent);
  EXPECT_EQ(consumed.hash, ConsumedLog::HashOf(sent));
  EXPECT_EQ(Read().state, 1);

  // Relative mode: the set position is the sum of everything consumed.
  std::int32_t sum = 0;
  for (const QueuedPoint& p : sent) sum += p.position;
  const auto position =
      host_->Exchange(1, code::kReadPair, reg::kSetPositionHigh, reg::kSetPositionLow);
  ASSERT_TRUE(position);
  EXPECT_EQ(JoinWords(position->word1, position->word2), sum);

  // Running on with nothing queued counts under-runs.
  const std::uint64_t before = sim_->Counters(1).underruns;
  EXPECT_TRUE(WaitFor([&] { return sim_->Counters(1).underruns > before + 3; }));
  ASSERT_TRUE(Write(reg::kStartStop, 0));
}

}  // namespace
}  // namespace qlx::sim::test
