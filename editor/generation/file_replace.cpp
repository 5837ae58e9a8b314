/*
 * Replaces a file's contents by writing a uniquely named temporary in the target's own directory,
 * syncing it and renaming it over the target, so the old file stays in place until the rename.
 * Fail turns an errno into FileWriteError; abandon closes and removes the temporary before
 * throwing.
 */
#include "file_replace.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& path, int err)
{
    throw FileWriteError("cannot write " + path + ": " + std::strerror(err));
}

// A name in the same directory as target that no other file has yet, opened for writing.
int CreateTemporaryBeside(const fs::path& target, std::string& tempName)
{
    // Shared by every call in the process; with the pid in the name it keeps names apart between
    // calls and between processes.
    static unsigned counter = 0;
    // A bare name has no parent, so "." is used; "data/out.csv" gives "data/.out.csv.tmp-<pid>-1"
    // on the first try.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-"
                                 + std::to_string(++counter);
        tempName = (dir / name).string();
        // O_EXCL makes the open fail with EEXIST on a taken name instead of reusing that file;
        // 0666 is narrowed by the umask.
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than a taken name ends the search at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void ReplaceFileContents(const std::string& path, std::string_view content)
{
    if (path.empty()) throw FileWriteError("cannot write a file without a name");
    fs::path target(path);
    std::error_code ec;
    // The link is resolved so the rename replaces the file it names and not the link; if resolving
    // fails, the link's own path is used.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }

    std::string temp;
    const int fd = CreateTemporaryBeside(target, temp);
    if (fd < 0) Fail(path, errno);

    const auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, err);
    };

    struct stat existing {};
    // An existing regular file passes its permission bits to the temporary; otherwise the new file
    // keeps 0666 less the umask.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
        && ::fchmod(fd, existing.st_mode & 07777) != 0)
        abandon(errno);

    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            // An interrupted write is retried; a short write advances data and writes the rest.
            if (errno == EINTR) continue;
            abandon(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the rename makes it visible under the target's name.
    if (::fsync(fd) != 0) abandon(errno);
    // Not routed through abandon, because that would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(path, err);
    }
    // On failure the temporary is removed and the target is left as it was.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Fail(path, err);
    }
}

}  // namespace qlx
