// How a port operation ended: fine, or why not, in the terms LastComError() reports.
#pragma once

#include "link/include/kolvane.h"

namespace kolvane {

struct PortStatus {
  KolvaneError reason = KOLVANE_OK;
  const char* what = "";  // what went wrong, for a person; a literal, empty when fine
  int systemError = 0;    // the errno behind it, 0 when the library judged by itself
  int resolverError = 0;  // getaddrinfo's code for a host name that did not resolve

  bool Ok() const { return reason == KOLVANE_OK; }
};

inline PortStatus Failed(KolvaneError reason, const char* what, int systemError = 0) {
  return PortStatus{reason, what, systemError, 0};
}

}  // namespace kolvane
