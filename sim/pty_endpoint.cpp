#include "sim/pty_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qlx::sim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) Fail("cannot read the pseudo-terminal settings");
  cfmakeraw(&settings);
  settings.c_cflag |= CLOCAL | CREAD;
  cfsetspeed(&settings, B115200);
  if (tcsetattr(fd, TCSANOW, &settings) != 0) Fail("cannot make the pseudo-terminal raw");
}

}  // namespace

PtyEndpoint::PtyEndpoint(const std::string& linkPath) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master_ < 0) Fail("cannot create a pseudo-terminal");
  try {
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("cannot unlock the pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) Fail("cannot name the pseudo-terminal");
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave_ < 0) Fail("cannot open " + slavePath_);
    // Raw on the slave side: no echo, no line editing, no CR/LF mapping, for every client.
    MakeRaw(slave_);
    MakeRaw(master_);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE) < 0) {
      close(watch_);
      watch_ = -1;
    }
    if (!linkPath.empty()) {
      // Replace an old link (say, of an earlier run), never a file or a directory.
      struct stat existing {};
      if (lstat(linkPath.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
          errno = EEXIST;
          Fail("cannot link " + linkPath + ", it exists and is not a symbolic link");
        }
        unlink(linkPath.c_str());
      }
      if (symlink(name, linkPath.c_str()) != 0) Fail("cannot link " + linkPath);
      linkPath_ = linkPath;
    }
  } catch (...) {
    if (watch_ >= 0) close(watch_);
    if (slave_ >= 0) close(slave_);
    close(master_);
    throw;
  }
}

PtyEndpoint::~PtyEndpoint() {
  if (!linkPath_.empty()) {
    // Remove the link only while it still points at our device.
    char target[256];
    const ssize_t length = readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (length > 0) {
      target[length] = '\0';
      if (slavePath_ == target) unlink(linkPath_.c_str());
    }
  }
  if (watch_ >= 0) close(watch_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

long PtyEndpoint::Read(std::uint8_t* buffer, std::size_t size) {
  const ssize_t n = read(master_, buffer, size);
  return n > 0 ? n : 0;
}

bool PtyEndpoint::Write(const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(master_, data + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd waitFor{master_, POLLOUT, 0};
      if (poll(&waitFor, 1, 100) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

void PtyEndpoint::HandleWatch() {
  if (watch_ < 0) return;
  alignas(inotify_event) char events[4096];
  std::uint32_t last = 0;
  for (;;) {
    const ssize_t n = read(watch_, events, sizeof events);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      last = event->mask;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // A later open means a new client holds the device, maybe exclusively: leave it be. Without
  // one, nobody but us has it open (a non-root client cannot open past the exclusive flag).
  if ((last & IN_CLOSE) != 0) ioctl(slave_, TIOCNXCL);
}

}  // namespace qlx::sim
