#pragma once
// Exchange timing for tests whose drive answers. The console's read time-out is short: on a
// machine held busy by other work the simulator's thread can be held back longer than that,
// and an answer that comes late then fails an exchange the test needs. These tests wait for the
// answer itself, bounded only by a limit that catches a hang. Tests of a drive that does not
// answer keep the console's own timing, since its time-out is what they test.
#include <chrono>

#include "console/comm/drive_link.h"

namespace qlx::test {

inline LinkTiming PatientTiming(LinkTiming timing = {}) {
  timing.readTimeout = std::chrono::seconds(10);
  return timing;
}

}  // namespace qlx::test
