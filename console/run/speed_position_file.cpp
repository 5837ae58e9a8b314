/*
 * Parses the speed-position file one character at a time, holding no line whole. FileParser splits
 * the bytes into lines; LineParser sends each field's characters, split at the first ';', to a
 * LeadingIntScanner for the value and a WholeNumberCheck for the form. ReadSpeedPositionFile runs
 * this over 64 KiB chunks into a scratch copy that replaces the caller's data only when the whole
 * file was read.
 */
#include "console/run/speed_position_file.h"

#include <array>
#include <fstream>
#include <system_error>

#include "common/file_limits.h"
#include "console/comm/decimal_text.h"

namespace qlx {

namespace {

// Whether a field is one whole number, blanks around it allowed: what the editor writes. Fed
// one character at a time beside the field's LeadingIntScanner.
class WholeNumberCheck {
 public:
  void Feed(char c) {
    const bool digit = c >= '0' && c <= '9';
    // Phases only move forward, and a character out of order sends the field to Refused for good:
    // ' -12 ' ends in After and counts, '1 2' ends in Refused, and an empty field stays in Before.
    switch (phase_) {
      case Phase::Before:
        if (IsBlank(c)) return;
        phase_ = digit ? Phase::Digits : (c == '+' || c == '-') ? Phase::Sign : Phase::Refused;
        return;
      case Phase::Sign: phase_ = digit ? Phase::Digits : Phase::Refused; return;
      case Phase::Digits:
        if (!digit) phase_ = IsBlank(c) ? Phase::After : Phase::Refused;
        return;
      case Phase::After:
        if (!IsBlank(c)) phase_ = Phase::Refused;
        return;
      case Phase::Refused: return;
    }
  }
  bool IsNumber() const { return phase_ == Phase::Digits || phase_ == Phase::After; }

 private:
  enum class Phase { Before, Sign, Digits, After, Refused };
  Phase phase_ = Phase::Before;
};

// One line's two numbers, gathered character by character: the number at the start of the
// line and the number after its first ';'.
class LineParser {
 public:
  void Feed(char c) {
    // Every character after the first ';', later ';' among them, belongs to the second field.
    if (afterSeparator_) {
      second_.Feed(c);
      secondCheck_.Feed(c);
    } else if (c == ';') {
      afterSeparator_ = true;
    } else {
      first_.Feed(c);
      firstCheck_.Feed(c);
    }
  }
  bool HasSeparator() const { return afterSeparator_; }
  bool FieldsAreNumbers() const { return firstCheck_.IsNumber() && secondCheck_.IsNumber(); }
  const LeadingIntScanner& First() const { return first_; }
  const LeadingIntScanner& Second() const { return second_; }
  void Reset() { *this = LineParser(); }

 private:
  LeadingIntScanner first_;
  LeadingIntScanner second_;
  WholeNumberCheck firstCheck_;
  WholeNumberCheck secondCheck_;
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
    // A file ending in a line feed has no text pending here, so no extra empty line is counted or
    // reported.
    if (lineHasText_ || firstLine_) EndLine();
  }

 private:
  void EndLine() {
    ++lineNumber_;
    if (line_.HasSeparator() && !line_.FieldsAreNumbers()) {
      if (report_.listedNotNumberLines.size() < kListedNotNumberLines) {
        report_.listedNotNumberLines.push_back(lineNumber_);
      }
      ++report_.notNumberLines;
    }
    if (firstLine_) {
      firstLine_ = false;
      // A first line without ';' keeps the header values copied in from the caller, and counts
      // neither as a point nor as a skipped line.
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
  }

  std::int32_t Take(const LeadingIntScanner& scanner) {
    if (scanner.Saturated()) ++report_.saturatedFields;
    return scanner.Value();
  }

  SpeedPositionData& out_;
  SpeedPositionReadReport& report_;
  LineParser line_;
  std::size_t lineNumber_ = 0;  // of the line being ended, from 1
  bool firstLine_ = true;
  bool lineHasText_ = false;
};

}  // namespace

bool ReadSpeedPositionFile(const std::filesystem::path& path, SpeedPositionData& data,
                           SpeedPositionReadReport* report) {
  SpeedPositionReadReport ignored;
  if (report == nullptr) report = &ignored;
  *report = SpeedPositionReadReport();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  // Checked before reading; a device or a pipe has no size and is counted as it is read.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > kLargestTrajectoryFileBytes) {
    report->tooLarge = true;
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;

  SpeedPositionData parsed;
  parsed.headerCount = data.headerCount;
  parsed.headerPeriod = data.headerPeriod;
  SpeedPositionReadReport localReport;
  FileParser parser(parsed, localReport);

  std::array<char, 64 * 1024> chunk{};
  std::uintmax_t total = 0;
  while (file) {
    // A short last read sets eof and fail, which ends the loop, but gcount still gives the bytes
    // it got, so they are parsed.
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = file.gcount();
    total += static_cast<std::uintmax_t>(got);
    // Checked before the chunk is parsed, so an oversized stream returns with the caller's data
    // and header untouched.
    if (total > kLargestTrajectoryFileBytes) {
      report->tooLarge = true;
      return false;
    }
    for (std::streamsize i = 0; i < got; ++i) parser.Feed(chunk[static_cast<std::size_t>(i)]);
  }
  if (file.bad()) return false;  // a read error: keep what the caller had
  parser.Finish();

  data = std::move(parsed);
  *report = std::move(localReport);
  return true;
}

std::string ListedNotNumberLines(const SpeedPositionReadReport& report) {
  std::string text;
  for (std::size_t line : report.listedNotNumberLines) {
    text += (text.empty() ? "" : ", ") + std::to_string(line);
  }
  // For example, 12 such lines list the first 10 and then ', …'.
  if (report.notNumberLines > report.listedNotNumberLines.size()) text += ", …";
  return text;
}

bool PassesCountCheck(const SpeedPositionData& data) {
  // A negative header count never passes, even with no points; a count of 3 passes only with
  // exactly 3 positions and 3 speeds.
  return data.headerCount >= 0 &&
         static_cast<std::size_t>(data.headerCount) == data.speeds.size() &&
         static_cast<std::size_t>(data.headerCount) == data.positions.size();
}

}  // namespace qlx
