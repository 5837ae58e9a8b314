// Streaming from the main window moves the virtual drive along the loaded trajectory.
#include <gtest/gtest.h>

#include <QTimer>

#include <QPushButton>
#include <QSignalSpy>

#include "console/main/main_window.h"
#include "console/main/value_grid.h"
#include "console/run/run_state.h"
#include "console/ui/link_thread.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::test {
namespace {

TEST(StreamWindowTest, StreamingFeedsTheDriveInOrderAndTheDriveMoves) {
  ConsoleEnvironment environment;
  ConsoleOnBus session(environment);
  MainWindow& window = session.Window();
  constexpr int kPoints = 40;
  session.Load(environment.WriteFile("ramp.txt", RampText(kPoints)));
  ASSERT_TRUE(session.Connect());
  session.Bus().WriteRegister(1, 313, 2);  // a point every 2 ms

  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->text(), "实时数据停止");
  window.writeRunState(RunState::Run);
  session.Settle();
  ASSERT_EQ(session.Bus().ReadRegister(1, 316), 1);

  // More than one pass: the trajectory repeats while streaming stays on.
  ASSERT_TRUE(RunUntil([&] { return session.Bus().Consumed(1).count >= kPoints + 10; }));
  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->text(), "实时数据发送");
  session.Settle();  // a tick under way when streaming stopped still ends
  const std::int32_t resumeAt = window.Feeder().nextIndex;
  const std::uint64_t queuedAtStop = session.Bus().Counters(1).pointsQueued;

  const sim::ConsumedSummary consumed = session.Bus().Consumed(1);
  ASSERT_TRUE(consumed.complete);
  for (std::size_t k = 0; k < consumed.points.size(); ++k) {
    EXPECT_EQ(consumed.points[k].position, 10 + static_cast<int>(k % kPoints)) << "point " << k;
    EXPECT_EQ(consumed.points[k].speed, 1) << "point " << k;
  }
  EXPECT_GT(session.Bus().Motion(1).setPosition, 0);
  EXPECT_FALSE(window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid"))
                   ->Value(ui::value_cell::kSentPosition)
                   .isEmpty());
  EXPECT_FALSE(window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid"))
                   ->Value(ui::value_cell::kQueueStatus)
                   .isEmpty());

  // Streaming off: the feed timer goes on ticking, yet the index stays where it was and nothing
  // more is queued.
  QSignalSpy feedTicks(MainTimer(window, "feedTimer"), &QTimer::timeout);
  ASSERT_TRUE(RunUntil([&] { return feedTicks.count() >= 20; }));
  session.Settle();
  EXPECT_EQ(window.Feeder().nextIndex, resumeAt);
  EXPECT_EQ(session.Bus().Counters(1).pointsQueued, queuedAtStop);
}

// A drive that goes silent, then a port that disappears, while streaming: the window shows
// "断开", the stream stops itself with a reason, and the event loop never stalls.
TEST(StreamWindowTest, SilentDriveAndVanishedPortShowDisconnectedAndNeverHang) {
  ConsoleEnvironment environment;
  ConsoleOnBus session(environment);
  MainWindow& window = session.Window();
  session.Load(environment.WriteFile("ramp.txt", RampText(40)));
  ASSERT_TRUE(session.Connect());
  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  ASSERT_TRUE(RunUntil([&] { return session.Bus().Counters(1).pointsQueued > 10; }));

  int ticks = 0;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&ticks] { ++ticks; });
  probe.start(1);
  session.UseConsoleTiming();
  session.Bus().Stop();  // silent: the line stays, nobody answers
  ASSERT_TRUE(RunUntil([&] { return session.Part(1) == "断开"; }));
  ticks = 0;
  ASSERT_TRUE(RunUntil([&] { return ticks >= 100; }));

  session.RemoveBus();  // the device is gone
  ASSERT_TRUE(RunUntil([&] {
    return window.findChild<QPushButton*>(QStringLiteral("streamButton"))->text() == "实时数据发送";
  }));
  // Silent in the middle of a burst, the link may already have stopped the stream because it
  // could not tell whether the last point arrived; otherwise the lost port stopped it.
  const QStringList reasons{"串口失效，已停止发送", "无法确认驱动器是否收到数据点，已停止发送"};
  EXPECT_TRUE(reasons.contains(session.Part(5))) << session.Part(5).toStdString();
  EXPECT_EQ(session.PartColour(5), QColor(255, 0, 0));
  EXPECT_EQ(session.Part(1), "断开");
  ticks = 0;
  ASSERT_TRUE(RunUntil([&] { return ticks >= 100; }));
}

}  // namespace
}  // namespace qlx::test
