// The library's one port object: the stored time-outs and the record of the last frame check.
#pragma once

#include "link/codec/link_frame.h"
#include "link/src/comm_timeouts.h"

namespace kolvane {

class ComPort {
 public:
  virtual ~ComPort() = default;

  CommTimeouts timeouts;
  CheckBytes receivedCheck{};  // bytes 6 and 7 of the last frame read by RecivedData
  CheckBytes computedCheck{};  // the check computed over that frame's bytes 0..5
};

}  // namespace kolvane
