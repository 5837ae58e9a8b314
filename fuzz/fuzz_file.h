// Files for fuzz targets whose code under test takes a path: the input as an in-memory file,
// and a scratch directory for targets that write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qlx::fuzz {

// A path that reads as `content` (an anonymous in-memory file, named through /proc/self/fd).
// It stays valid until the next call.
std::filesystem::path InputFile(const std::uint8_t* data, std::size_t size);

// A directory of this process's own, in memory where the system offers one (/dev/shm), emptied
// on every call.
std::filesystem::path ScratchDirectory();

}  // namespace qlx::fuzz
