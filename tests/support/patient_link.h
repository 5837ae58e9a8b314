#pragma once
// Exchange timing for tests whose drive answers. The console learns its read time-out from the
// line and rides through a missing answer by asking again: on a machine held busy by other work
// the simulator's thread can be held back longer than that time-out, and the repeated requests
// then stand in the frame log a test compares. These tests wait for the answer itself, bounded
// only by limits that catch a hang. Tests of a drive that does not answer keep the console's own
// timing, since its time-outs are what they test.
#include <chrono>

#include "console/comm/drive_link.h"

namespace qlx::test {

inline LinkTiming PatientTiming(LinkTiming timing = {}) {
  timing.readTimeout = std::chrono::seconds(10);
  timing.leastReadTimeout = std::chrono::seconds(1);
  timing.mostReadTimeout = std::chrono::seconds(10);
  timing.silenceLimit = std::chrono::seconds(20);
  return timing;
}

}  // namespace qlx::test
