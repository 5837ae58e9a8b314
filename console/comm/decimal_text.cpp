/*
 * Reads leading integers one character at a time through a small state machine that clamps the
 * magnitude, and checks whole texts strictly with from_chars on a 64-bit value. The scanner's
 * Value and Saturated are read only after the last character has been fed.
 */
#include "console/comm/decimal_text.h"

#include <charconv>
#include <limits>

namespace qlx {

void LeadingIntScanner::Feed(char c) {
  const bool digit = c >= '0' && c <= '9';
  switch (phase_) {
    case Phase::Blanks:
      if (IsBlank(c)) return;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        phase_ = Phase::Number;
        return;
      }
      // A first digit falls into the Number case and is counted there; any other character ends
      // the scan with no digits, so the value is 0. A sign followed by a blank also stops there,
      // with 0.
      [[fallthrough]];
    case Phase::Number:
      if (!digit) {
        phase_ = Phase::Stopped;
        return;
      }
      phase_ = Phase::Number;
      if (magnitude_ <= kLimit) {
        magnitude_ = magnitude_ * 10 + (c - '0');
        // The magnitude is held at 2147483649 once it passes 2^31, so long digit runs can never
        // overflow the 64-bit value.
        if (magnitude_ > kLimit) magnitude_ = kLimit + 1;
      }
      return;
    case Phase::Stopped: return;
  }
}

bool LeadingIntScanner::Saturated() const {
  // "-2147483648" is exactly the 32-bit minimum and is not saturated, while "2147483648" is, one
  // past the maximum.
  return negative_ ? magnitude_ > kLimit : magnitude_ >= kLimit;
}

std::int32_t LeadingIntScanner::Value() const {
  if (negative_) {
    return magnitude_ >= kLimit ? std::numeric_limits<std::int32_t>::min()
                                : static_cast<std::int32_t>(-magnitude_);
  }
  return magnitude_ >= kLimit ? std::numeric_limits<std::int32_t>::max()
                              : static_cast<std::int32_t>(magnitude_);
}

ParsedInt ParseLeadingIntDetailed(std::string_view text) {
  LeadingIntScanner scanner;
  for (char c : text) scanner.Feed(c);
  return {scanner.Value(), scanner.Saturated()};
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes '-' but not '+'; skipping a '+' must not let "+-5" through.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  // Leading blanks, trailing characters and values beyond the 64-bit range all give nothing; a
  // lone "+" is not skipped, so from_chars rejects it.
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace qlx
