// Opening files as an ordinary user does, on the calling thread only. Root opens any file
// whatever its mode, so a test of a refused open lets the thread that opens use the filesystem
// user "nobody" (the filesystem user is a thread's own; the other threads keep theirs).
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace qlx::test {

inline constexpr uid_t kNobody = 65534;

// True when the calling thread now opens files as an ordinary user (it already did unless the
// test runs as root).
inline bool OpenFilesAsOrdinaryUser() {
  if (::geteuid() != 0) return true;
  ::setfsuid(kNobody);
  return ::setfsuid(static_cast<uid_t>(-1)) == kNobody;  // -1 changes nothing, tells the current
}

// The calling thread opens files with its own user again.
inline void OpenFilesAsBefore() { ::setfsuid(::geteuid()); }

}  // namespace qlx::test
