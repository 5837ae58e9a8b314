#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace qlx::platform {
namespace {

namespace fs = std::filesystem;

std::atomic<unsigned> temporaryCounter{0};

[[noreturn]] void Fail(const fs::path& path, int err) {
  throw FileWriteError("cannot write " + path.string() + ": " + std::strerror(err));
}

fs::path DirectoryOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string TemporaryPrefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

fs::path TemporaryName(const fs::path& target, unsigned number) {
  return DirectoryOf(target) /
         (TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(number));
}

// A link that the kernel would not follow when opening it: one in a sticky, world-writable
// folder such as /tmp that belongs neither to this user nor to the folder's owner (Linux's
// fs.protected_symlinks). Resolving links ourselves must not undo that protection.
bool PlantedInSharedFolder(const fs::path& link) {
  struct stat linkInfo {};
  struct stat folderInfo {};
  if (::lstat(link.c_str(), &linkInfo) != 0 ||
      ::stat(DirectoryOf(link).c_str(), &folderInfo) != 0) {
    return false;
  }
  const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
  return shared && linkInfo.st_uid != ::geteuid() && linkInfo.st_uid != folderInfo.st_uid;
}

// A file kept as a symbolic link stays a link: the file it names (through any chain of links,
// even one not there yet) is the one replaced, as editors do.
fs::path ResolveLink(const fs::path& file) {
  fs::path current = file;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(current, error)) return current;
    if (PlantedInSharedFolder(current)) Fail(file, EACCES);
    const fs::path next = fs::read_symlink(current, error);
    if (error) Fail(file, error.value());
    current = next.is_absolute() ? next : DirectoryOf(current) / next;
  }
  Fail(file, ELOOP);
}

// A file beside `target` that no other file or link has yet, opened for writing. It is created
// with mode 0666 so the process's umask and the directory's default ACL apply.
int CreateTemporaryBeside(const fs::path& target, fs::path& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(target, ++temporaryCounter);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process id in a name "PREFIX<pid>-<number>", or 0 when the name is not of that form.
pid_t WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  long pid = 0;
  const auto [pidEnd, pidError] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (pidError != std::errc() || pid <= 0 || pidEnd == name.data() + name.size() ||
      *pidEnd != '-') {
    return 0;
  }
  const char* numberStart = pidEnd + 1;
  unsigned number = 0;
  const auto [numberEnd, numberError] =
      std::from_chars(numberStart, name.data() + name.size(), number);
  if (numberError != std::errc() || numberEnd != name.data() + name.size()) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Makes a rename into the target's directory durable.
void SyncDirectoryOf(const fs::path& target) {
  const int dirFd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& target) : path_(target) {
  if (target.empty() || !target.has_filename()) {
    throw FileWriteError("cannot write a file without a name");
  }
  resolved_ = ResolveLink(target);
  RemoveLeftoverTemporaries(resolved_);
  fd_ = CreateTemporaryBeside(resolved_, temporary_);
  if (fd_ < 0) Fail(path_, errno);

  struct stat existing {};
  if (::stat(resolved_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    (void)::fchown(fd_, existing.st_uid, existing.st_gid);  // keeps the owner when root rewrites
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) Abandon(errno);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Abandon(int error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
  Fail(path_, error);
}

void AtomicFileWriter::Write(std::string_view content) {
  if (fd_ < 0) Fail(path_, EBADF);
  while (!content.empty()) {
    const ssize_t n = ::write(fd_, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Abandon(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) Fail(path_, EBADF);
  if (::fsync(fd_) != 0) Abandon(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Abandon(errno);
  if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) Abandon(errno);
  committed_ = true;
  SyncDirectoryOf(resolved_);
}

int CreateFreshFile(const fs::path& target) {
  if (target.empty() || !target.has_filename()) {
    throw FileWriteError("cannot write a file without a name");
  }
  RemoveLeftoverTemporaries(target);
  fs::path temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) Fail(target, errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(target, error);
  }
  SyncDirectoryOf(target);
  return fd;
}

void ReplaceFileAtomically(const fs::path& target, std::string_view content) {
  ReplaceFileAtomically(target, [content](const ContentWriter& write) { write(content); });
}

void ReplaceFileAtomically(const fs::path& target,
                           const std::function<void(const ContentWriter& write)>& produce) {
  AtomicFileWriter writer(target);
  produce([&writer](std::string_view piece) { writer.Write(piece); });
  writer.Commit();
}

fs::path NextTemporaryPath(const fs::path& target) {
  return TemporaryName(ResolveLink(target), temporaryCounter.load() + 1);
}

std::size_t RemoveLeftoverTemporaries(const fs::path& target) {
  const std::string prefix = TemporaryPrefix(target);
  DIR* directory = ::opendir(DirectoryOf(target).c_str());
  if (directory == nullptr) return 0;
  const int dirFd = ::dirfd(directory);
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(directory)) {
    const pid_t writer = WriterOf(entry->d_name, prefix);
    if (writer == 0 || writer == ::getpid() || !ProcessIsGone(writer)) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(directory);
  return removed;
}

}  // namespace qlx::platform
