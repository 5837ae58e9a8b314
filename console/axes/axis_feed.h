// One axis of the 2D and 3D windows: its trajectory and its place in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "queue_feeder.h"
#include "speed_position_file.h"

class QWidget;

namespace qlx::axes {

// Filter of every speed-position file dialog of these windows.
inline constexpr const char* kSpeedPositionFilter = "速度位置文件(*.txt)";

// Asks for a speed-position file and reads it into `data`. A cancelled dialog or an unreadable
// file leaves `data` as it was; the next index of the axis is never reset.
void LoadSpeedPositionFromDialog(QWidget* parent, SpeedPositionData& data);

struct AxisFeed {
  std::uint8_t station = 1;
  SpeedPositionData data;
  FeederState feeder;

  // LoadSpeedPositionFromDialog into data.
  void LoadFromDialog(QWidget* parent);

  // One feed step for the axis's drive with the window's streaming flag.
  void Step(bool streaming);
};

}  // namespace qlx::axes
