/*
 * Writes numbers as fixed decimals without an exponent: Decimal prints a given number of places
 * and trims trailing zeros, and Readable picks that number for about four significant digits.
 */
#include "console/analysis/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qlx::analysis {

std::string Decimal(double value, int places) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  std::string out = text;
  // Zeros are only trimmed after a decimal point, so "1500" keeps its zeros.
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // A small negative number such as -0.0001 at 3 places prints "-0.000", which trims to "-0".
  if (out == "-0") out = "0";
  return out;
}

std::string Readable(double value) {
  const double magnitude = std::abs(value);
  if (magnitude >= 1000 || magnitude == 0 || !std::isfinite(value)) return Decimal(value, 0);
  // Decimals enough for four significant digits, at most 12.
  const int places = std::min(12, 3 - static_cast<int>(std::floor(std::log10(magnitude))));
  return Decimal(value, std::max(0, places));
}

}  // namespace qlx::analysis
