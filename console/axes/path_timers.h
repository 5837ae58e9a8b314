#pragma once
// The timers the 2D and 3D path windows share: the position history and one feed timer per axis.
#include <span>

class QObject;
class QTimer;

namespace qlx::ui {
class StreamFeed;
}

namespace qlx::axes {

// The history timer (100 ms), owned by `owner`; its ticks are the owner's to connect.
QTimer* MakeHistoryTimer(QObject* owner);

// One 5 ms feed timer per axis in `timers`, owned by `owner`. Axis i feeds station i + 1, and each
// tick starts with the probe of station 1, as the windows' ticks always did.
void MakeFeedTimers(QObject* owner, qlx::ui::StreamFeed& feed, std::span<QTimer*> timers);

bool AllActive(std::span<QTimer* const> timers);

}  // namespace qlx::axes
