/*
 * Creates a path window's timers, all parented to `owner`: one 100 ms history timer, which the
 * owner connects itself, and one precise 5 ms feed timer per slot of `timers`, each connected to
 * the feed's Tick. AllActive reports whether every given timer is running.
 */
#include "console/axes/path_timers.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

#include "console/ui/stream_feed.h"

namespace qlx::axes {
namespace {

constexpr int kHistoryIntervalMs = 100;
constexpr int kFeedIntervalMs = 5;

}  // namespace

QTimer* MakeHistoryTimer(QObject* owner) {
  auto* timer = new QTimer(owner);
  timer->setInterval(kHistoryIntervalMs);
  return timer;
}

void MakeFeedTimers(QObject* owner, qlx::ui::StreamFeed& feed, std::span<QTimer*> timers) {
  for (std::size_t i = 0; i < timers.size(); ++i) {
    timers[i] = new QTimer(owner);
    timers[i]->setInterval(kFeedIntervalMs);
    timers[i]->setTimerType(Qt::PreciseTimer);
    // The lambda holds `feed` by reference and `i` by value, so the feed must outlive every timer
    // made here; slot 2, for example, ticks with axis 2 and station 3.
    QObject::connect(timers[i], &QTimer::timeout, owner, [&feed, i] {
      feed.Tick(static_cast<int>(i), static_cast<std::uint8_t>(i + 1), std::uint8_t{1});
    });
  }
}

bool AllActive(std::span<QTimer* const> timers) {
  // std::all_of on an empty span yields true, so no timers at all counts as all active.
  return std::all_of(timers.begin(), timers.end(),
                     [](const QTimer* timer) { return timer->isActive(); });
}

}  // namespace qlx::axes
