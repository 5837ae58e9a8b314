// How the editor's period and point-count texts become T and N.
#pragma once

#include <string_view>

namespace qlx {

// The count used when the count text is 0, negative or not a whole number.
inline constexpr int kDefaultSampleCount = 1000;

// Value of the leading decimal number (sign, digits, optional fraction and exponent) after
// leading blanks; the rest of the text is ignored. Text without one gives 0. A number too
// large for a double gives plus or minus infinity.
double LeadingDecimalValue(std::string_view text);

// T in milliseconds from the period text: LeadingDecimalValue.
double PeriodFromText(std::string_view text);

// N from the count text: the text must be a whole number (blanks around it allowed) that fits
// a 32-bit int and is at least 1; anything else gives kDefaultSampleCount.
int SampleCountFromText(std::string_view text);

}  // namespace qlx
