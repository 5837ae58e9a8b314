#include "console/run/speed_position_file.h"

#include <array>
#include <fstream>
#include <system_error>

#include "console/comm/decimal_text.h"

namespace qlx {

namespace {

// One line's two numbers, gathered character by character: the number at the start of the
// line and the number after its first ';'.
class LineParser {
 public:
  void Feed(char c) {
    if (afterSeparator_) {
      second_.Feed(c);
    } else if (c == ';') {
      afterSeparator_ = true;
    } else {
      first_.Feed(c);
    }
  }
  bool HasSeparator() const { return afterSeparator_; }
  const LeadingIntScanner& First() const { return first_; }
  const LeadingIntScanner& Second() const { return second_; }
  void Reset() { *this = LineParser(); }

 private:
  LeadingIntScanner first_;
  LeadingIntScanner second_;
  bool afterSeparator_ = false;
};

class FileParser {
 public:
  FileParser(SpeedPositionData& out, SpeedPositionReadReport& report)
      : out_(out), report_(report) {}

  void Feed(char c) {
    if (c == '\n') {
      EndLine();
    } else {
      lineHasText_ = true;
      line_.Feed(c);
    }
  }

  // The last line may lack its line feed; an empty file still has an (empty) first line.
  void Finish() {
    if (lineHasText_ || firstLine_) EndLine();
  }

 private:
  void EndLine() {
    if (firstLine_) {
      firstLine_ = false;
      if (line_.HasSeparator()) {
        report_.headerFound = true;
        out_.headerCount = Take(line_.First());
        out_.headerPeriod = Take(line_.Second());
      }
    } else if (line_.HasSeparator()) {
      out_.positions.push_back(Take(line_.First()));
      out_.speeds.push_back(Take(line_.Second()));
      out_.lines.push_back(lineNumber_);
    } else {
      ++report_.skippedLines;
    }
    line_.Reset();
    lineHasText_ = false;
    ++lineNumber_;
  }

  std::int32_t Take(const LeadingIntScanner& scanner) {
    if (scanner.Saturated()) ++report_.saturatedFields;
    return scanner.Value();
  }

  SpeedPositionData& out_;
  SpeedPositionReadReport& report_;
  LineParser line_;
  bool firstLine_ = true;
  bool lineHasText_ = false;
  std::size_t lineNumber_ = 1;
};

}  // namespace

bool ReadSpeedPositionFile(const std::filesystem::path& path, SpeedPositionData& data,
                           SpeedPositionReadReport* report) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;

  SpeedPositionData parsed;
  parsed.headerCount = data.headerCount;
  parsed.headerPeriod = data.headerPeriod;
  SpeedPositionReadReport localReport;
  FileParser parser(parsed, localReport);

  std::array<char, 64 * 1024> chunk{};
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = file.gcount();
    for (std::streamsize i = 0; i < got; ++i) parser.Feed(chunk[static_cast<std::size_t>(i)]);
  }
  if (file.bad()) return false;  // a read error: keep what the caller had
  parser.Finish();

  data = std::move(parsed);
  if (report) *report = localReport;
  return true;
}

bool PassesCountCheck(const SpeedPositionData& data) {
  return data.headerCount >= 0 &&
         static_cast<std::size_t>(data.headerCount) == data.speeds.size() &&
         static_cast<std::size_t>(data.headerCount) == data.positions.size();
}

}  // namespace qlx
