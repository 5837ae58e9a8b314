// The exports of kolvane.h that tell why a port or frame call failed.
#include "kolvane.h"
#include "link/src/last_error.h"

extern "C" {

KolvaneError LastComError(void) { return kolvane::LastReason(); }

const char* LastComErrorMessage(void) { return kolvane::LastMessage(); }

}  // extern "C"
