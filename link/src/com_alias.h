// Device path for a Windows-style port number.
#pragma once

#include <string>

namespace kolvane {

// "$KOLVANE_PORT_DIR/COM<n>" when that variable names a directory, else "/dev/ttyS<n-1>";
// empty for numbers below 1.
std::string ComAliasPath(int portNumber);

}  // namespace kolvane
