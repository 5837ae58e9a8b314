// One reading of a drive during a run, as the host took it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qlx::analysis {

struct TraceSample {
  double timeS = 0;         // host time of the reading, seconds from any fixed start
  double actual = 0;        // actual position (registers 172/173), pulses
  std::int64_t point = -1;  // streamed point being executed (QueueHeadCounter); -1: none yet
};

// Where in a run something happened.
struct RunPlace {
  double timeS = 0;
  std::int64_t point = -1;
  std::size_t fileLine = 0;  // 0 when not known
};

}  // namespace qlx::analysis
