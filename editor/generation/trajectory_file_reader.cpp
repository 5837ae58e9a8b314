#include "editor/generation/trajectory_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>

#include "common/file_limits.h"

namespace qlx {

namespace {

// Caps listedNotNumberLines; notNumberLines keeps counting past it.
constexpr std::size_t kListedLines = 10;

// The same six characters as the C locale's isspace, whatever the process locale is.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Field {
  float value = 0;
  bool isNumber = false;  // one whole number, blanks around it at most
};

// The console's reading: blanks, a sign, the digits that follow; beyond 32 bits it saturates.
Field ReadField(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // 2^31, so a negative value saturates at -2147483648 and, after the clamp below, a positive one
  // at 2147483647. Example: "99999999999" reads 2147483647.
  constexpr std::int64_t kLimit = 2147483648LL;
  std::int64_t magnitude = 0;
  const std::size_t digitsStart = i;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // Clamping at every digit keeps magnitude below ten times the limit, so it cannot overflow.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (text[i] - '0'), kLimit);
  }
  const bool digits = i > digitsStart;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (!negative) magnitude = std::min<std::int64_t>(magnitude, kLimit - 1);
  // A number needs digits and only blanks after them: "12x" gives 12 but not a number, and ""
  // gives 0, also not a number.
  return {static_cast<float>(negative ? -magnitude : magnitude), digits && i == text.size()};
}

std::string ReadBounded(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw TrajectoryError(path + " is a folder");
  // A failed size query is ignored here; the check after each chunk still bounds the read.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  const std::string tooLarge = path + " is larger than " +
                               std::to_string(kLargestTrajectoryFileBytes / kBytesPerMegabyte) +
                               " MB: no speed-position file is that large";
  if (!error && size > kLargestTrajectoryFileBytes) throw TrajectoryError(tooLarge);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TrajectoryError("cannot read " + path + ": " + std::strerror(errno));
  std::string content;
  // Reading in 64 KiB chunks stops at most one chunk past the limit when the file grows or its
  // size was unknown.
  std::string chunk(64 * 1024, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    content.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (content.size() > kLargestTrajectoryFileBytes) throw TrajectoryError(tooLarge);
  }
  // Hitting end of file sets eof and fail after the last partial read; only bad() marks a read
  // error.
  if (in.bad()) throw TrajectoryError("cannot read " + path);
  return content;
}

}  // namespace

TrajectoryFileContent ReadTrajectoryFile(const std::string& path) {
  const std::string text = ReadBounded(path);
  TrajectoryFileContent content;
  bool headerSeen = false;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    // With CR LF endings the CR stays in the line; ReadField treats it as a blank and the period
    // is trimmed of it below.
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    const std::size_t separator = line.find(';');
    // Lines without ';', empty ones included, are skipped but still counted, so later line numbers
    // match the file.
    if (separator == std::string_view::npos) continue;
    const Field first = ReadField(line.substr(0, separator));
    const Field second = ReadField(line.substr(separator + 1));
    if (!first.isNumber || !second.isNumber) {
      if (content.listedNotNumberLines.size() < kListedLines) {
        content.listedNotNumberLines.push_back(lineNumber);
      }
      ++content.notNumberLines;
    }
    if (lineNumber == 1) {
      headerSeen = true;
      // Leading blanks of the period stay; trailing blanks, CR included, are dropped.
      std::string_view period = line.substr(separator + 1);
      while (!period.empty() && IsBlank(period.back())) period.remove_suffix(1);
      content.periodText = std::string(period);
    } else {
      content.positions.push_back(first.value);
      content.speeds.push_back(second.value);
    }
  }
  if (!headerSeen) throw TrajectoryError(path + ": the first line is not a header 'count;period'");
  if (content.positions.empty()) throw TrajectoryError(path + " has no points");
  return content;
}

GeneratedTrajectory TrajectoryFromFile(const TrajectoryFileContent& content, MotionMode mode,
                                       double period) {
  GeneratedTrajectory out;
  out.period = period;
  float position = 0;
  for (std::size_t c = 0; c < content.positions.size(); ++c) {
    // A relative file's positions are summed in float: changes 5, 3, -2 give 5, 8, 6.
    position = (mode == MotionMode::Relative && c > 0) ? position + content.positions[c]
                                                       : content.positions[c];
    const float velocity = content.speeds[c];
    // Forward difference of speeds: speeds 10 then 14 with period 2 give acceleration 2; the last
    // sample uses its own speed, giving 0.
    const float next = c + 1 < content.speeds.size() ? content.speeds[c + 1] : velocity;
    // A period of 0 gives acceleration 0 instead of a division by zero.
    const float acceleration = period != 0 ? static_cast<float>((next - velocity) / period) : 0;
    const auto t = static_cast<float>(static_cast<double>(c) * period);
    out.samples.positions.push_back(position);
    out.samples.velocities.push_back(velocity);
    out.accelerations.push_back(acceleration);
    out.pos.push_back({t, position});
    out.vel.push_back({t, velocity});
    out.acc.push_back({t, acceleration});
  }
  return out;
}

}  // namespace qlx
