// Where the console keeps its settings file.
#pragma once

#include <filesystem>

namespace qlx::platform {

// $QLX_CONFIG_DIR when set and not empty; else the running program's directory when settings
// may live there (KeepsSettingsBesideProgram); else the per-user application configuration
// directory, created when missing.
std::filesystem::path ConfigDirectory();

// A folder of the user's own that the user may write: a build tree or an unpacked folder. Not a
// system folder (under /usr or /opt), even for root, and not a folder another user owns.
bool KeepsSettingsBesideProgram(const std::filesystem::path& programDir);

}  // namespace qlx::platform
