#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace qlx::platform {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& path, int err) {
  throw FileWriteError("cannot write " + path.string() + ": " + std::strerror(err));
}

// A file in the same directory as `target` that no other file has yet, opened for writing. It
// is created with mode 0666 so the process's umask and the directory's default ACL apply.
int CreateTemporaryBeside(const fs::path& target, std::string& tempName) {
  static std::atomic<unsigned> counter{0};
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + ".tmp-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++counter);
    tempName = (directory / name).string();
    const int fd =
        ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Returns 0 or the errno of the failing write.
int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A file kept as a symbolic link stays a link: the file it points to is rewritten.
fs::path ResolveLink(const fs::path& file) {
  std::error_code error;
  if (!fs::is_symlink(file, error)) return file;
  const fs::path resolved = fs::weakly_canonical(file, error);
  return error ? file : resolved;
}

// Makes a rename into the target's directory durable.
void SyncDirectoryOf(const fs::path& target) {
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

void ReplaceFileAtomically(const fs::path& path, std::string_view content) {
  ReplaceFileAtomically(path, [content](const ContentWriter& write) { write(content); });
}

void ReplaceFileAtomically(const fs::path& path, const std::function<void(const ContentWriter& write)>& produce) {
  if (path.empty()) throw FileWriteError("cannot write a file without a name");
  const fs::path target = ResolveLink(path);

  std::string temp;
  const int fd = CreateTemporaryBeside(target, temp);
  if (fd < 0) Fail(path, errno);
  const auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    Fail(path, err);
  };

  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchown(fd, existing.st_uid, existing.st_gid);  // keeps the owner when root rewrites
    if (::fchmod(fd, existing.st_mode & 07777) != 0) abandon(errno);
  }

  struct WriteFailed {};
  int writeError = 0;
  try {
    produce([&](std::string_view piece) {
      if (writeError == 0) writeError = WriteAll(fd, piece);
      if (writeError != 0) throw WriteFailed{};
    });
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    if (writeError != 0) Fail(path, writeError);
    throw;
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail(path, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    Fail(path, err);
  }
  SyncDirectoryOf(target);
}

int CreateFreshFile(const fs::path& target) {
  if (target.empty()) throw FileWriteError("cannot write a file without a name");
  std::string temp;
  const int fd = CreateTemporaryBeside(target, temp);
  if (fd < 0) Fail(target, errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    Fail(target, err);
  }
  SyncDirectoryOf(target);
  return fd;
}

}  // namespace qlx::platform
