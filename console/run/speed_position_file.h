// The speed-position file: a header line "count;period", then one "position;speed" line per
// point. Written by the trajectory editor, read by every window that streams or downloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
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

// How many lines with text that is not a number a report lists by number.
inline constexpr std::size_t kListedNotNumberLines = 10;

struct SpeedPositionReadReport {
  bool headerFound = false;         // the first line held a ';'
  std::size_t skippedLines = 0;     // later lines without ';'
  std::size_t saturatedFields = 0;  // numbers beyond 32 bits, stored as INT32_MIN / INT32_MAX
  // Lines read (the header among them) whose fields are not each one whole number with blanks
  // around it at most: "abc;1", "12x34;9q", "5;". They are read as ever, each field as the number
  // it starts with (0 when it starts with none), since stored files may rely on that.
  std::size_t notNumberLines = 0;
  std::vector<std::size_t> listedNotNumberLines;  // the first kListedNotNumberLines (1: header)
  bool tooLarge = false;  // larger than kLargestTrajectoryFileBytes: refused, nothing read
};

// Reads the file into `data`. False, with `data` untouched, when the file cannot be opened or
// read (also for a directory) or is larger than kLargestTrajectoryFileBytes (`report` says so;
// the size is checked before anything is read, and again while reading, for a device or a
// pipe). Otherwise the point lists are replaced; the header values are replaced only when the
// first line holds a ';'. Never keeps more than a few bytes of a line, so any file (binary, huge
// lines) reads without trouble.
bool ReadSpeedPositionFile(const std::filesystem::path& path, SpeedPositionData& data,
                           SpeedPositionReadReport* report = nullptr);

// "2, 5, 9": the listed lines, with ", …" when the report counts more.
std::string ListedNotNumberLines(const SpeedPositionReadReport& report);

// The main window's count check: the header count equals the number of points read.
bool PassesCountCheck(const SpeedPositionData& data);

}  // namespace qlx
