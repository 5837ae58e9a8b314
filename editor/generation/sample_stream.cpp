/*
 * Formats the non-finite sample message; text beyond 159 characters is cut off by the buffer.
 */
#include "editor/generation/sample_stream.h"

#include <cstdio>

namespace qlx {

std::string NonFiniteSampleMessage(const char* what, double t, double value) {
  char msg[160];
  std::snprintf(msg, sizeof msg, "the %s at t = %g ms is not a finite number (%g)", what, t, value);
  return msg;
}

}  // namespace qlx
