// Reading option values with the shared messages: a number refused reads
// "OPTION must be WHAT, not 'TEXT'", a choice refused "OPTION takes A or B, not 'TEXT'".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/options/option_parser.h"

namespace qlx::options {

// Throws OptionError: "OPTION must be WHAT, not 'TEXT'" (TEXT made printable).
[[noreturn]] void Refuse(std::string_view option, std::string_view text, std::string_view what);

// The whole text is one decimal whole number, an optional sign before it, from `low` to `high`.
std::int64_t WholeNumber(std::string_view option, std::string_view text, std::int64_t low,
                         std::int64_t high);

// The whole text is one finite decimal number (a fraction and an exponent allowed) from `low`
// to `high`.
double Number(std::string_view option, std::string_view text, double low, double high);

// The whole text is one finite decimal number above 0.
double PositiveNumber(std::string_view option, std::string_view text);

// The index of `text` among `choices` (compared exactly); otherwise "OPTION takes A, B or C,
// not 'TEXT'".
std::size_t Choice(std::string_view option, std::string_view text,
                   std::initializer_list<std::string_view> choices);

// "a, b or c".
std::string ListOfChoices(std::initializer_list<std::string_view> choices);

}  // namespace qlx::options
