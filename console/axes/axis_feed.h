// One axis of the 2D and 3D windows: its trajectory and its place in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "queue_feeder.h"
#include "speed_position_file.h"

class QWidget;

namespace qlx::axes {

struct AxisFeed {
  std::uint8_t station = 1;
  SpeedPositionData data;
  FeederState feeder;

  // Asks for a file and reads it into data; a cancelled dialog or an unreadable file leaves the
  // axis as it was, and the next index is never reset.
  void LoadFromDialog(QWidget* parent);

  // One feed step for the axis's drive with the window's streaming flag.
  void Step(bool streaming);
};

}  // namespace qlx::axes
