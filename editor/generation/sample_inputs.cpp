#include "editor/generation/sample_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace qlx {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A number from_chars cannot hold is either too large (infinity) or too small (zero); the
// decimal exponent of its first significant digit tells which.
double OutOfRangeValue(std::string_view number) {
  long long magnitude = 0;
  std::size_t i = 0;
  bool seenSignificant = false;
  while (i < number.size() && IsDigit(number[i])) {
    if (number[i] != '0') seenSignificant = true;
    if (seenSignificant) ++magnitude;
    ++i;
  }
  if (i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && IsDigit(number[i]) && !seenSignificant) {
      if (number[i] != '0')
        seenSignificant = true;
      else
        --magnitude;
      ++i;
    }
    while (i < number.size() && IsDigit(number[i])) ++i;
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    long long e = 0;
    for (; i < number.size() && IsDigit(number[i]); ++i)
      e = std::min<long long>(e * 10 + (number[i] - '0'), 1'000'000'000LL);
    magnitude += negative ? -e : e;
  }
  return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double LeadingDecimalValue(std::string_view text) {
  const std::string_view s = TrimLeft(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it: "5e" is 5.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  // from_chars does not take a leading '+'; the sign is applied here. It reads the same
  // way whatever the process locale says about decimal points.
  double value = 0.0;
  const char* first = s.data() + start;
  const auto ec = std::from_chars(first, s.data() + i, value, std::chars_format::general).ec;
  if (ec == std::errc::result_out_of_range) value = OutOfRangeValue(s.substr(start, i - start));
  return negative ? -value : value;
}

double PeriodFromText(std::string_view text) { return LeadingDecimalValue(text); }

int SampleCountFromText(std::string_view text) {
  const std::string_view s = Trim(text);
  std::size_t skip = (!s.empty() && s.front() == '+') ? 1 : 0;
  // from_chars takes '-' itself but not '+'; "+-5" must still fail.
  if (skip == 1 && s.size() > 1 && s[1] == '-') return kDefaultSampleCount;
  int value = 0;
  const char* first = s.data() + skip;
  const char* last = s.data() + s.size();
  const auto [end, ec] = std::from_chars(first, last, value, 10);
  if (ec != std::errc{} || end != last || first == last || value <= 0) return kDefaultSampleCount;
  return value;
}

}  // namespace qlx
