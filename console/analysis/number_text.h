// Numbers as the analysis writes them: plain decimals without trailing zeros (1520, 12.5,
// 0.0125), never an exponent, so a spreadsheet and a person read them alike.
#pragma once

#include <string>

namespace qlx::analysis {

// At most `places` decimals. Infinity and NaN are written "inf", "-inf", "nan".
std::string Decimal(double value, int places);

// About four significant digits for the figures a person reads (18.85, 0.02368, 25000).
std::string Readable(double value);

}  // namespace qlx::analysis
