/*
 * Turns fuzz input into filesystem objects for code that needs paths. InputFile rewrites one
 * in-memory file, kept for the whole process, on each call. ScratchDirectory creates one private
 * directory on first use, removes it at exit, and empties it on each call.
 */
#include "fuzz/fuzz_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qlx::fuzz {

namespace fs = std::filesystem;

fs::path InputFile(const std::uint8_t* data, std::size_t size) {
  static int fd = -1;
  // The file is created on the first call only, and later calls reuse its descriptor.
  if (fd < 0) fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  // Truncating first keeps the tail of a longer earlier input from outliving a shorter one.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  return "/proc/self/fd/" + std::to_string(fd);
}

fs::path ScratchDirectory() {
  static const fs::path kDirectory = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "qlx-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // The exit handler uses the static directly, since a lambda passed to atexit cannot capture.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(kDirectory, ignored);
    });
    return fs::path(pattern);
  }();
  for (const fs::directory_entry& entry : fs::directory_iterator(kDirectory))
    fs::remove_all(entry.path());
  return kDirectory;
}

}  // namespace qlx::fuzz
