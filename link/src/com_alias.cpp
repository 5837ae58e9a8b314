/*
 * Builds the device path anew on each call from the environment, using stat to confirm the
 * variable names an existing directory; otherwise port 3 gives /dev/ttyS2.
 */
#include "link/src/com_alias.h"

#include <sys/stat.h>

#include <cstdlib>

namespace kolvane {

std::string ComAliasPath(int portNumber) {
  if (portNumber < 1) return {};
  const char* aliasDir = std::getenv("KOLVANE_PORT_DIR");
  struct stat info {};
  if (aliasDir != nullptr && *aliasDir != '\0' && ::stat(aliasDir, &info) == 0 &&
      S_ISDIR(info.st_mode)) {
    std::string path = aliasDir;
    if (path.back() != '/') path += '/';
    return path + "COM" + std::to_string(portNumber);
  }
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

}  // namespace kolvane
