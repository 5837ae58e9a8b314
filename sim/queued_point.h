// One trajectory point as the drive holds it: a position and a speed in pulses per ms.
#pragma once

#include <cstdint>

namespace qlx::sim {

struct QueuedPoint {
  std::int32_t position = 0;
  std::int32_t speed = 0;

  friend bool operator==(const QueuedPoint&, const QueuedPoint&) = default;
};

}  // namespace qlx::sim
