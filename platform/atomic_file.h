// Replacing a whole file so that a failed or interrupted write never destroys the one that was
// there: the new content goes to a temporary file beside the target, is flushed to disk, and
// then takes the target's place in one rename. A crash leaves either the old or the new file.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace qlx::platform {

// "cannot write PATH: reason", where the reason is the system's (no such directory, permission
// denied, disk full, ...).
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `content` to `target`, creating it when missing (not its directory). An existing file
// keeps its permission bits and, where the caller may set them, its owner and group; a symbolic
// link stays a link and the file it names is replaced. Throws FileWriteError and leaves the
// existing file untouched (and no temporary file behind) on failure.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view content);

// The same with content made piece by piece, so a large file need not be held in memory:
// `produce` calls `write` with each piece in order. When `produce` throws, the existing file is
// left untouched, no temporary file stays behind, and the exception goes on to the caller.
using ContentWriter = std::function<void(std::string_view piece)>;
void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<void(const ContentWriter& write)>& produce);

// A new, empty file in `target`'s place, open for writing, for a file that grows while the
// program runs (a recording). It is created beside the target as a fresh temporary file (with
// O_EXCL and O_NOFOLLOW, so nothing planted under that name, a symbolic link least of all, is
// ever opened) and renamed onto the target at once: a symbolic link at the target is replaced,
// never followed, and an existing file there is replaced too. Returns the descriptor
// (close-on-exec), which the caller closes; throws FileWriteError with nothing left behind.
int CreateFreshFile(const std::filesystem::path& target);

}  // namespace qlx::platform
