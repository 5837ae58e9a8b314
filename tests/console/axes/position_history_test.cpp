#include <gtest/gtest.h>

#include "console/axes/position_history.h"

namespace qlx::axes {
namespace {

// A round that fails to read leaves the history one short; the next full round restores it,
// so two histories read one after the other stay the same length.
TEST(PositionHistory, FailedReadLeavesItOneShortUntilTheNextRound) {
  PositionHistory<int> x(3, 3), y(3, 3);
  auto round = [&](bool xRead, bool yRead, int value) {
    x.MakeRoom();
    y.MakeRoom();
    if (!xRead) return;
    x.Append(value);
    if (!yRead) return;
    y.Append(-value);
  };
  round(true, true, 1);
  EXPECT_EQ(x.Values(), (std::deque<int>{0, 0, 1}));
  round(false, false, 2);
  EXPECT_EQ(x.Size(), 2u);
  EXPECT_EQ(y.Size(), 2u);
  round(true, true, 3);
  EXPECT_EQ(x.Values(), (std::deque<int>{0, 1, 3}));
  EXPECT_EQ(y.Values(), (std::deque<int>{0, -1, -3}));
  round(true, false, 4);
  EXPECT_EQ(x.Size(), 3u);
  EXPECT_EQ(y.Size(), 2u);
  round(true, true, 5);
  EXPECT_EQ(x.Values(), (std::deque<int>{3, 4, 5}));
  EXPECT_EQ(y.Values(), (std::deque<int>{-1, -3, -5}));
}

TEST(PositionHistory, StartingEmptyItGrowsToItsLimitThenKeepsTheLatest) {
  PositionHistory<int> history(100, 0);
  for (int i = 1; i <= 150; ++i) {
    history.MakeRoom();
    history.Append(i);
    ASSERT_EQ(history.Size(), static_cast<std::size_t>(std::min(i, 100)));
  }
  EXPECT_EQ(history[0], 51);
  EXPECT_EQ(history[99], 150);
}

}  // namespace
}  // namespace qlx::axes
