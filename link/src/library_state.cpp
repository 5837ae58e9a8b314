#include "link/src/library_state.h"

namespace kolvane {

LibraryState& State() {
  // Never destroyed: the open port is released by the process ending, as with a handle, and no
  // exit-time destructor can pull the state from under a late caller.
  static LibraryState* const kState = new LibraryState;
  return *kState;
}

}  // namespace kolvane
