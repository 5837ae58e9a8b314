// Whole numbers from text the way the console reads them everywhere: skip leading white space,
// an optional sign, the longest run of decimal digits, stop at the first other character; no
// digits give 0. Values beyond the 32-bit signed range saturate at its ends (and say so).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qlx {

// White space as the C locale knows it: blank, tab, line feed, vertical tab, form feed, return.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Feeds one character at a time, so a reader never needs to keep a whole line.
class LeadingIntScanner {
 public:
  void Feed(char c);
  std::int32_t Value() const;
  bool Saturated() const;
  void Reset() { *this = LeadingIntScanner(); }

 private:
  enum class Phase { Blanks, Number, Stopped };
  // Magnitudes stop growing just past 2^31: enough to tell saturation in either direction.
  static constexpr std::int64_t kLimit = 2147483648LL;
  Phase phase_ = Phase::Blanks;
  bool negative_ = false;
  std::int64_t magnitude_ = 0;
};

struct ParsedInt {
  std::int32_t value = 0;
  bool saturated = false;
};

ParsedInt ParseLeadingIntDetailed(std::string_view text);

inline std::int32_t ParseLeadingInt(std::string_view text) {
  return ParseLeadingIntDetailed(text).value;
}

// The strict reading of typed arguments and stored values: the whole text is one decimal
// number with an optional sign, nothing before or after it. Nothing for any other text.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);

// `text` without the blanks before and after it.
std::string_view TrimBlanks(std::string_view text);

}  // namespace qlx
