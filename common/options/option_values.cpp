/*
 * Turns option value text into whole numbers, bounded or positive decimals, or an index among
 * fixed choices, throwing OptionError with one shared wording. Every numeric reader goes through
 * WholeText, which requires from_chars to consume the whole text. Number and PositiveNumber use
 * its double form, so fractions and exponents are accepted. Shown prints the bounds in the
 * messages in shortest round-trip form.
 */
#include "common/options/option_values.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "common/printable_text.h"

namespace qlx::options {

namespace {

std::string Shown(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  // Thirty-two characters hold any shortest double. If to_chars still fails, the bound shows as
  // "?" rather than the message failing.
  return error == std::errc() ? std::string(text, end) : std::string("?");
}

// The whole text as a number of type T: from_chars takes '-' but no '+', so a '+' is skipped
// by hand; "+-5" stays refused.
template <typename T>
std::optional<T> WholeText(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // "+5" starts reading at '5'. "+-5" keeps its '+', which from_chars rejects, and a lone "+" is
  // too short to skip, so it fails too.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++begin;
  T value{};
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Trailing text ("5x", "5 ") leaves stop short of end and is refused. A whole number beyond the
  // int64 range yields an error code and is refused as well.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

void Refuse(std::string_view option, std::string_view text, std::string_view what) {
  throw OptionError(PrintableText(option) + " must be " + std::string(what) + ", not '" +
                    PrintableText(text) + "'");
}

std::int64_t WholeNumber(std::string_view option, std::string_view text, std::int64_t low,
                         std::int64_t high) {
  const std::optional<std::int64_t> value = WholeText<std::int64_t>(text);
  // Both bounds are inclusive. With low 1 and high 10, text "0" gets "… must be a whole number
  // from 1 to 10, not '0'".
  if (!value || *value < low || *value > high) {
    Refuse(option, text,
           "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return *value;
}

double Number(std::string_view option, std::string_view text, double low, double high) {
  const std::optional<double> value = WholeText<double>(text);
  // from_chars can read "inf" and "nan" as doubles, so isfinite is what refuses them. NaN would
  // otherwise slip past both comparisons.
  if (!value || !std::isfinite(*value) || *value < low || *value > high) {
    Refuse(option, text, "a number from " + Shown(low) + " to " + Shown(high));
  }
  return *value;
}

double PositiveNumber(std::string_view option, std::string_view text) {
  const std::optional<double> value = WholeText<double>(text);
  // Zero and negatives are refused; any finite value above zero, however small, passes.
  if (!value || !std::isfinite(*value) || *value <= 0) Refuse(option, text, "a positive number");
  return *value;
}

std::size_t Choice(std::string_view option, std::string_view text,
                   std::initializer_list<std::string_view> choices) {
  std::size_t index = 0;
  for (std::string_view choice : choices) {
    // The first exact, case-sensitive match gives the index, so a duplicated choice always yields
    // its earliest position.
    if (choice == text) return index;
    ++index;
  }
  throw OptionError(PrintableText(option) + " takes " + ListOfChoices(choices) + ", not '" +
                    PrintableText(text) + "'");
}

std::string ListOfChoices(std::initializer_list<std::string_view> choices) {
  std::string list;
  std::size_t index = 0;
  for (std::string_view choice : choices) {
    // {"a","b","c"} gives "a, b or c", two choices give "a or b", one gives "a", and none gives an
    // empty string.
    if (index > 0) list += index + 1 == choices.size() ? " or " : ", ";
    list += choice;
    ++index;
  }
  return list;
}

}  // namespace qlx::options
