// The speed-position file: a header line "count;period", then one "position;speed" line per
// point. Written by the trajectory editor, read by every window that streams or downloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qlx {

struct SpeedPositionData {
  std::int32_t headerCount = 0;
  std::int32_t headerPeriod = 0;  // ms
  std::vector<std::int32_t> positions;
  std::vector<std::int32_t> speeds;
  // The file line of each point, counted from 1 (the header is line 1); empty for points that
  // came from elsewhere.
  std::vector<std::size_t> lines;
};

struct SpeedPositionReadReport {
  bool headerFound = false;         // the first line held a ';'
  std::size_t skippedLines = 0;     // later lines without ';'
  std::size_t saturatedFields = 0;  // numbers beyond 32 bits, stored as INT32_MIN / INT32_MAX
};

// Reads the file into `data`. False, with `data` untouched, when the file cannot be opened or
// read (also for a directory). Otherwise the point lists are replaced; the header values are
// replaced only when the first line holds a ';'. Never keeps more than a few bytes of a line,
// so any file (binary, huge lines) reads without trouble.
bool ReadSpeedPositionFile(const std::filesystem::path& path, SpeedPositionData& data,
                           SpeedPositionReadReport* report = nullptr);

// The main window's count check: the header count equals the number of points read.
bool PassesCountCheck(const SpeedPositionData& data);

}  // namespace qlx
