// Streaming from the main window moves the virtual drive along the loaded trajectory.
#include <gtest/gtest.h>

#include <QPushButton>

#include "main_window.h"
#include "run_state.h"
#include "value_grid.h"
#include "window_fixture.h"

namespace qlx::test {
namespace {

TEST(StreamWindowTest, StreamingFeedsTheDriveInOrderAndTheDriveMoves) {
  ConsoleEnvironment environment;
  ConsoleSession session(environment);
  CQLXDlg& window = session.window();
  constexpr int kPoints = 40;
  session.load(environment.writeFile("ramp.txt", RampText(kPoints)));
  ASSERT_TRUE(session.connect());
  session.bus().WriteRegister(1, 313, 2);  // a point every 2 ms

  window.streamButton()->click();
  EXPECT_EQ(window.streamButton()->text(), "实时数据停止");
  window.writeRunState(RunState::Run);
  session.settle();
  ASSERT_EQ(session.bus().ReadRegister(1, 316), 1);

  // More than one pass: the trajectory repeats while streaming stays on.
  ASSERT_TRUE(WaitFor([&] { return session.bus().Consumed(1).count >= kPoints + 10; }, 20000));
  window.streamButton()->click();
  EXPECT_EQ(window.streamButton()->text(), "实时数据发送");
  session.settle();  // a tick under way when streaming stopped still ends
  const std::int32_t resumeAt = window.feeder().nextIndex;

  const sim::ConsumedSummary consumed = session.bus().Consumed(1);
  ASSERT_TRUE(consumed.complete);
  for (std::size_t k = 0; k < consumed.points.size(); ++k) {
    EXPECT_EQ(consumed.points[k].position, 10 + static_cast<int>(k % kPoints)) << "point " << k;
    EXPECT_EQ(consumed.points[k].speed, 1) << "point " << k;
  }
  EXPECT_GT(session.bus().Motion(1).setPosition, 0);
  EXPECT_FALSE(window.valueGrid()->value(ui::ValueCell::SentPosition).isEmpty());
  EXPECT_FALSE(window.valueGrid()->value(ui::ValueCell::QueueStatus).isEmpty());

  // Streaming off: the index stays where it was and nothing more is queued.
  WaitFor([&] { return false; }, 100);
  EXPECT_EQ(window.feeder().nextIndex, resumeAt);
}

}  // namespace
}  // namespace qlx::test
