// What the axes streamed together ask of the one line they share, against what the line
// carries. The axis network window says so before a start when the chosen periods need more
// than the line can carry: a drive fed less than it consumes runs its queue dry.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "console/comm/session_settings.h"

namespace qlx::axes {

// Until the line has answered, an exchange is taken as 16 bytes of 10 bits on the wire (the
// request and its answer) and this turnaround of the drive.
inline constexpr std::chrono::microseconds kAssumedTurnaround{300};

// Exchanges a second the line carries, one after another: from what one exchange takes on it
// when that is known (the link's recent answers), else from the baud rate.
double LineExchangesPerSecond(std::optional<std::chrono::steady_clock::duration> exchangeTime,
                              std::uint32_t baud);

// Exchanges one monitor read of a drive takes: set and actual position, set and actual speed,
// queue head and tail, and under fast feed the queue state.
int MonitorReadExchanges(FeedMode feed);

// Exchanges one point costs the feed. Fast feed: its write (one 0x7A, or 0x7C and 0x7D) and its
// share of the look at the queue that starts each burst of up to `burst` points. The exact
// step: a read of the queue state and one of head and tail before each write.
double FeedExchangesPerPoint(FeedMode feed, int queueWriteMode, int burst);

struct AxesOnLine {
  std::span<const int> periodsMs;  // the QLX period of each streamed drive: ms per point
  FeedMode feed = FeedMode::Fast;
  int queueWriteMode = 1;
  int burst = 32;                    // most points of one fast-feed tick
  double monitorReadsPerSecond = 0;  // drives read by the monitor a second
};

struct LineDemand {
  double pointsPerSecond = 0;   // what the drives consume
  double feedExchanges = 0;     // a second, to keep them fed
  double monitorExchanges = 0;  // a second
  double Total() const { return feedExchanges + monitorExchanges; }
};

LineDemand DemandOf(const AxesOnLine& axes);

enum class LineVerdict {
  Carries,       // the line carries the feed and the monitor
  MonitorWaits,  // the feed fits; the monitor gets what is left and refreshes less often
  FeedShort,     // the feed alone needs more than the line: the drives' queues run dry
};

LineVerdict Judge(const LineDemand& demand, double lineExchangesPerSecond);

}  // namespace qlx::axes
