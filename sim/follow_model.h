// How a virtual drive's actual position follows its set position: a first-order lag, and
// optionally a speed and an acceleration the motor cannot exceed, so that the actual position
// falls behind a trajectory that asks for more.
#pragma once

namespace qlx::sim {

struct FollowModel {
  double lagMs = 20.0;  // time constant of the lag, above 0
  double maxSpeed = 0;  // pulses per ms; 0: no limit
  double maxAccel = 0;  // pulses per ms²; 0: no limit

  bool Limited() const { return maxSpeed > 0 || maxAccel > 0; }
};

}  // namespace qlx::sim
