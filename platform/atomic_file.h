// Replacing a whole file so that a failed or interrupted write never destroys the one that was
// there: the new content goes to a temporary file beside the target, is flushed to disk, and
// then takes the target's place in one rename. A crash leaves either the old or the new file.
//
// The temporary file is named ".NAME.tmp-PID-N" and created exclusively (O_CREAT | O_EXCL |
// O_NOFOLLOW): a file or symbolic link planted under that name is never opened or followed, the
// writer just takes the next name. Temporary files that a killed writer left behind (their
// process is gone) are removed whenever the same target is written again.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qlx::platform {

// "cannot write PATH: reason", where the reason is the system's (no such directory, permission
// denied, disk full, ...).
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file written piece by piece that takes its target's place only at Commit. Until then the
// target is untouched; destroying the writer without a commit removes what was written.
// An existing target keeps its permission bits and, where the caller may set them, its owner and
// group. A target that is a symbolic link stays a link and the file it names (through a chain of
// links, or not there yet) is replaced, as editors do; a link that names no file (a loop, a
// folder) fails the write, and so does a link planted by another user in a sticky shared folder
// such as /tmp, which the kernel would not follow either.
class AtomicFileWriter {
 public:
  // Creates the temporary file; throws FileWriteError (missing directory, no permission, ...).
  explicit AtomicFileWriter(const std::filesystem::path& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends to the new content; throws FileWriteError (disk full, ...) and then abandons it.
  void Write(std::string_view content);
  // Flushes the new content to disk and puts it in the target's place. Throws FileWriteError and
  // removes the temporary file when that fails; the target is then as it was.
  void Commit();
  bool Committed() const { return committed_; }

  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  [[noreturn]] void Abandon(int error);

  std::filesystem::path path_;      // as the caller named it, for messages
  std::filesystem::path resolved_;  // the file that is replaced (a link's target)
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes `content` to `target` in one go through an AtomicFileWriter, creating the target when
// missing (not its directory). Throws FileWriteError and leaves the existing file untouched (and
// no temporary file behind) on failure.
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
// never followed, and an existing file there is replaced too: a recording is always a new file,
// not a kept one written again. Leftover temporary files of
// `target` are removed first, as by every AtomicFileWriter. Returns the descriptor
// (close-on-exec), which the caller closes; throws FileWriteError with nothing left behind.
int CreateFreshFile(const std::filesystem::path& target);

// The temporary file name the next writer of `target` in this process tries first. Tests plant
// files and links there to show that a writer never opens or follows them.
std::filesystem::path NextTemporaryPath(const std::filesystem::path& target);

// Removes the temporary files of `target` whose writing process is gone (a writer killed before
// its rename); only regular files of this user are touched. Returns how many were removed.
// Every AtomicFileWriter does this for its target.
std::size_t RemoveLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace qlx::platform
