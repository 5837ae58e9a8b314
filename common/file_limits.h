// The largest files the programs read. Each is far beyond what a user's file holds, and each is
// checked before a file is read, so that a wrong file (a device, a log, a file gone wild) is
// refused with a message instead of filling the memory or holding a program up.
#pragma once

#include <cstdint>

namespace qlx {

// Settings files (SysConfig.ini, QlxConsole.ini, Plotwick.ini) hold a few hundred bytes.
inline constexpr std::uintmax_t kLargestSettingsFileBytes = 1024 * 1024;

// A speed-position file of 10 million points (at 1 ms, almost three hours) takes about 250 MB.
inline constexpr std::uintmax_t kLargestTrajectoryFileBytes = 256 * 1024 * 1024;

// The limits in the units messages give them in.
inline constexpr std::uintmax_t kBytesPerMegabyte = 1024 * 1024;

}  // namespace qlx
