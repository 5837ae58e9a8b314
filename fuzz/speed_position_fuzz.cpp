// The speed-position reader against a plain reading of the format's rules: split the file into
// lines, strip each, take the numbers before and after the first ";", and note the lines whose
// fields are not each one whole number. The reader works one character at a time without keeping
// lines; both must give the same data and report.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/run/speed_position_file.h"
#include "fuzz/fuzz_file.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view StripLeft(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view Strip(std::string_view s) {
  s = StripLeft(s);
  const auto last = s.find_last_not_of(kBlanks);
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// Leading blanks, a sign, the longest run of digits; beyond 32 bits the value saturates.
std::int32_t Number(std::string_view s, std::size_t& saturated) {
  s = StripLeft(s);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > (std::int64_t{1} << 40)) magnitude = std::int64_t{1} << 40;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) {
    ++saturated;
    return INT32_MAX;
  }
  if (value < INT32_MIN) {
    ++saturated;
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(value);
}

bool IsWholeNumber(std::string_view s) {
  s = Strip(s);
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

void ReadPlainly(std::string_view file, qlx::SpeedPositionData& data,
                 qlx::SpeedPositionReadReport& report) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const auto end = file.find('\n', start);
    if (end == std::string_view::npos) {
      // The last line may lack its line feed; an empty file still has an empty first line.
      if (start < file.size() || lines.empty()) lines.push_back(file.substr(start));
      break;
    }
    lines.push_back(file.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Strip(lines[i]);
    const auto separator = line.find(';');
    if (separator == std::string_view::npos) {
      if (i != 0) ++report.skippedLines;
      continue;
    }
    if (!IsWholeNumber(line.substr(0, separator)) || !IsWholeNumber(line.substr(separator + 1))) {
      if (report.listedNotNumberLines.size() < qlx::kListedNotNumberLines) {
        report.listedNotNumberLines.push_back(i + 1);
      }
      ++report.notNumberLines;
    }
    const std::int32_t first = Number(line.substr(0, separator), report.saturatedFields);
    const std::int32_t second = Number(line.substr(separator + 1), report.saturatedFields);
    if (i == 0) {
      report.headerFound = true;
      data.headerCount = first;
      data.headerPeriod = second;
    } else {
      data.positions.push_back(first);
      data.speeds.push_back(second);
      data.lines.push_back(i + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  // Header values from before the read must survive a file without a header line.
  qlx::SpeedPositionData read{-7, 13, {1}, {2}, {3}};
  qlx::SpeedPositionReadReport report;
  if (!qlx::ReadSpeedPositionFile(qlx::fuzz::InputFile(data, size), read, &report)) std::abort();

  qlx::SpeedPositionData expected{-7, 13, {}, {}, {}};
  qlx::SpeedPositionReadReport expectedReport;
  ReadPlainly(content, expected, expectedReport);

  if (read.headerCount != expected.headerCount || read.headerPeriod != expected.headerPeriod ||
      read.positions != expected.positions || read.speeds != expected.speeds ||
      read.lines != expected.lines || report.headerFound != expectedReport.headerFound ||
      report.skippedLines != expectedReport.skippedLines ||
      report.saturatedFields != expectedReport.saturatedFields ||
      report.notNumberLines != expectedReport.notNumberLines ||
      report.listedNotNumberLines != expectedReport.listedNotNumberLines || report.tooLarge) {
    std::abort();
  }
  return 0;
}
