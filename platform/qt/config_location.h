// Where the console keeps its settings file.
#pragma once

#include <filesystem>

namespace qlx::platform {

// $QLX_CONFIG_DIR when set and not empty; else the running program's directory when it is
// writable (a build tree, an unpacked folder); else the per-user application configuration
// directory, created when missing.
std::filesystem::path ConfigDirectory();

}  // namespace qlx::platform
