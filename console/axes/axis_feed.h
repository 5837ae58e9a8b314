// The axes of the 2D and 3D windows: loading an axis's trajectory, and a view of its feed.
#pragma once

#include "console/comm/translatable.h"
#include "console/run/queue_feeder.h"
#include "console/run/speed_position_file.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/stream_feed.h"

class QWidget;

namespace qlx::axes {

// Filter of every speed-position file dialog of these windows.
inline constexpr const char* kSpeedPositionFilter =
    QT_TRANSLATE_NOOP("ConsoleText", "速度位置文件(*.txt)");

// Asks for a speed-position file and reads it into `data`. A cancelled dialog or an unreadable
// file leaves `data` as it was; the next index of the axis is never reset. A file too large to
// read, or one with text that is not a number, is named in a message.
void LoadSpeedPositionFromDialog(const ui::DialogHooks& hooks, QWidget* parent,
                                 SpeedPositionData& data);

// The same into axis `axis` of `feed`.
void LoadAxisFromDialog(const ui::DialogHooks& hooks, QWidget* parent, ui::StreamFeed& feed,
                        int axis);

// What a window's tests look at of one axis.
struct AxisFeedView {
  const SpeedPositionData& data;
  const FeederState& feeder;
};

}  // namespace qlx::axes
