// The calling thread's record of how its last port or frame call ended, which LastComError()
// and LastComErrorMessage() report. Recording never allocates and never throws, so it works
// also when memory ran out.
#pragma once

#include <string_view>

#include "link/src/port_status.h"

namespace kolvane {

// Clears the record when `status` is fine; otherwise records its reason with the message
// "<subject>: <what> (<system text>)" (no subject: the message starts with `what`).
void RecordOutcome(const PortStatus& status, std::string_view subject = {});

KolvaneError LastReason();
const char* LastMessage();

// Runs a port export's body; an exception (out of memory) must not cross the C interface, and
// the record says what stopped the call.
template <typename Result, typename Body>
Result GuardedPortCall(Result onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    RecordOutcome(Failed(KOLVANE_ERR_SYSTEM, "the library ran out of memory"));
    return onFailure;
  }
}

}  // namespace kolvane
