/*
 * Estimates whether the axes streamed together fit on their shared line. DemandOf turns the
 * periods into points a second and prices them in feed and monitor exchanges,
 * LineExchangesPerSecond gives what the line carries, and Judge compares the two.
 */
#include "console/axes/line_budget.h"

#include <algorithm>

namespace qlx::axes {

namespace {

constexpr double kBitsPerExchange = 16 * 10;  // two 8-byte frames, start and stop bit each

}  // namespace

double LineExchangesPerSecond(std::optional<std::chrono::steady_clock::duration> exchangeTime,
                              std::uint32_t baud) {
  using Seconds = std::chrono::duration<double>;
  if (exchangeTime && exchangeTime->count() > 0) return 1.0 / Seconds(*exchangeTime).count();
  if (baud == 0) return 0;
  // At 115200 baud: 160/115200 s ≈ 1.389 ms plus 0.3 ms turnaround ≈ 1.689 ms, about 592 exchanges
  // a second.
  return 1.0 / (kBitsPerExchange / baud + Seconds(kAssumedTurnaround).count());
}

int MonitorReadExchanges(FeedMode feed) { return feed == FeedMode::Fast ? 6 : 5; }

double FeedExchangesPerPoint(FeedMode feed, int queueWriteMode, int burst) {
  const double write = queueWriteMode == 2 ? 2 : 1;
  if (feed == FeedMode::Exact) return write + 2;
  // A burst of 0 or less counts as 1. Mode 1 with burst 32 costs 1 + 1/32 = 1.03125 exchanges a
  // point; the exact step in mode 2 costs 2 + 2 = 4.
  return write + 1.0 / std::max(1, burst);
}

LineDemand DemandOf(const AxesOnLine& axes) {
  LineDemand demand;
  for (const int period : axes.periodsMs) {
    // Periods of 0 or less add nothing; periods {2, 4} give 500 + 250 = 750 points a second.
    if (period > 0) demand.pointsPerSecond += 1000.0 / period;
  }
  demand.feedExchanges =
      demand.pointsPerSecond * FeedExchangesPerPoint(axes.feed, axes.queueWriteMode, axes.burst);
  demand.monitorExchanges = axes.monitorReadsPerSecond * MonitorReadExchanges(axes.feed);
  return demand;
}

LineVerdict Judge(const LineDemand& demand, double lineExchangesPerSecond) {
  // The feed is tested first, so a line too slow for the feed alone reports FeedShort, never
  // MonitorWaits.
  if (demand.feedExchanges > lineExchangesPerSecond) return LineVerdict::FeedShort;
  if (demand.Total() > lineExchangesPerSecond) return LineVerdict::MonitorWaits;
  return LineVerdict::Carries;
}

}  // namespace qlx::axes
