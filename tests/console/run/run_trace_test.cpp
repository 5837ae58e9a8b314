// How much of the line a feed needs, as the trace weighs it before it cuts the feed's bursts
// short: drives streamed together add up.
#include <gtest/gtest.h>

#include <chrono>

#include "console/run/run_trace.h"

namespace qlx {
namespace {

using std::chrono::microseconds;

TEST(RunTrace, AFeedNeedsItsExchangesOfEveryPeriod) {
  const struct {
    int periodMs;
    int exchangesPerPoint;
    int readingCostUs;  // two exchanges
    double share;
  } cases[] = {
      {20, 1, 3400, 0.085},  // ten of these together need 0.85 of the line
      {20, 2, 3400, 0.17},
      {2, 1, 3400, 0.85},
      {10, 1, 2000, 0.1},
  };
  for (const auto& c : cases) {
    FeederState state;
    state.periodMs = c.periodMs;
    const double share = FeedLineShare(state, c.exchangesPerPoint, microseconds(c.readingCostUs));
    EXPECT_NEAR(share, c.share, 1e-9) << c.periodMs << " ms";
    // One drive alone is weighed the same way.
    EXPECT_EQ(FeedLeavesRoom(state, c.exchangesPerPoint, microseconds(c.readingCostUs)),
              share <= 0.5);
  }
}

}  // namespace
}  // namespace qlx
