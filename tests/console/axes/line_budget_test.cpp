// The line budget of axes streamed together: what the chosen periods ask of the line, and when
// the window must say that the line cannot carry it.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/axes/line_budget.h"

namespace qlx::axes {
namespace {

using std::chrono::microseconds;

TEST(LineBudget, TheLinesRateComesFromItsAnswersElseFromTheBaudRate) {
  const struct {
    std::optional<std::chrono::steady_clock::duration> exchange;
    std::uint32_t baud;
    double rate;
  } cases[] = {
      // 16 bytes of 10 bits at 115200 baud and 300 us of turnaround: 1.689 ms an exchange.
      {std::nullopt, 115200, 592.1},
      {std::nullopt, 9600, 58.9},
      // A measured exchange wins over the baud rate, whichever is quicker.
      {microseconds(2000), 115200, 500.0},
      {microseconds(1000), 9600, 1000.0},
      {std::nullopt, 0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(LineExchangesPerSecond(c.exchange, c.baud), c.rate, 0.1) << c.baud;
  }
}

TEST(LineBudget, APointCostsItsWritesAndItsShareOfTheLooks) {
  EXPECT_DOUBLE_EQ(FeedExchangesPerPoint(FeedMode::Fast, 1, 32), 1.03125);
  EXPECT_DOUBLE_EQ(FeedExchangesPerPoint(FeedMode::Fast, 2, 32), 2.03125);
  EXPECT_DOUBLE_EQ(FeedExchangesPerPoint(FeedMode::Exact, 1, 32), 3.0);
  EXPECT_DOUBLE_EQ(FeedExchangesPerPoint(FeedMode::Exact, 2, 32), 4.0);
  EXPECT_EQ(MonitorReadExchanges(FeedMode::Fast), 6);
  EXPECT_EQ(MonitorReadExchanges(FeedMode::Exact), 5);
}

// The cases on a line of 592 exchanges a second (115200 baud), and on lines that carry
// less: the monitor reads one drive every 100 ms.
TEST(LineBudget, TheVerdictWeighsTheFeedFirstThenTheMonitor) {
  const struct {
    const char* what;
    int drives;
    int periodMs;
    int writeMode;
    double line;
    double points;
    LineVerdict verdict;
  } cases[] = {
      {"3 x 10 ms", 3, 10, 1, 592, 300, LineVerdict::Carries},
      {"5 x 15 ms", 5, 15, 1, 592, 333.3, LineVerdict::Carries},
      {"10 x 30 ms", 10, 30, 1, 592, 333.3, LineVerdict::Carries},
      {"10 x 20 ms on a full line", 10, 20, 1, 592, 500, LineVerdict::Carries},
      {"10 x 20 ms on a slower host", 10, 20, 1, 560, 500, LineVerdict::MonitorWaits},
      {"10 x 20 ms on a busy host", 10, 20, 1, 500, 500, LineVerdict::FeedShort},
      {"3 x 10 ms with 0x7C and 0x7D", 3, 10, 2, 592, 300, LineVerdict::FeedShort},
      {"10 x 2 ms", 10, 2, 1, 592, 5000, LineVerdict::FeedShort},
  };
  for (const auto& c : cases) {
    const std::vector<int> periods(static_cast<std::size_t>(c.drives), c.periodMs);
    AxesOnLine axes;
    axes.periodsMs = periods;
    axes.queueWriteMode = c.writeMode;
    axes.monitorReadsPerSecond = 10;
    const LineDemand demand = DemandOf(axes);
    EXPECT_NEAR(demand.pointsPerSecond, c.points, 0.1) << c.what;
    EXPECT_DOUBLE_EQ(demand.monitorExchanges, 60) << c.what;
    EXPECT_EQ(Judge(demand, c.line), c.verdict) << c.what;
  }
}

TEST(LineBudget, DrivesOfUnknownPeriodAndNoMonitorAskNothing) {
  const std::vector<int> periods{0, -5};
  AxesOnLine axes;
  axes.periodsMs = periods;
  const LineDemand demand = DemandOf(axes);
  EXPECT_EQ(demand.Total(), 0);
  EXPECT_EQ(Judge(demand, 0), LineVerdict::Carries);
}

}  // namespace
}  // namespace qlx::axes
