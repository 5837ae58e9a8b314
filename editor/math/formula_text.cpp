// Small text utilities of the formula engine: sign runs, number printing and checks, messages.
#include <charconv>
#include <cmath>

#include "editor/math/formula.h"
#include "editor/math/formula_syntax.h"

namespace {

bool OpensTerm(char c) { return formula_detail::IsAnyOf(c, "(+-/*^"); }

}  // namespace

void NormaliseSigns(std::string& text) {
  bool changed = true;
  while (changed) {
    changed = false;
    // "--": gone where it starts a term, "+" elsewhere; look again at the same place.
    for (std::size_t pos = 0; (pos = text.find("--", pos)) != std::string::npos;) {
      if (pos == 0 || OpensTerm(text[pos - 1])) {
        text.erase(pos, 2);
      } else {
        text[pos] = '+';
        text.erase(pos + 1, 1);
      }
      changed = true;
    }
    for (std::size_t pos = 0; (pos = text.find("+-", pos)) != std::string::npos;) {
      text.erase(pos, 1);
      changed = true;
    }
    // "-+" and "++" are left by nothing above but read wrongly (x-+1 would be x+1): drop the "+".
    for (std::size_t pos = 1; pos < text.size();) {
      if (text[pos] == '+' && (text[pos - 1] == '+' || text[pos - 1] == '-')) {
        text.erase(pos, 1);
        changed = true;
      } else {
        ++pos;
      }
    }
  }
}

std::string FormatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // "%f" without the locale: a window program runs under the user's locale, where printf would
  // write a decimal comma that no formula can read back.
  char buffer[400];  // the largest double takes 317 characters
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
  }
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

bool IsNumericText(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text == "e" || text == "pi") return true;
  for (char c : text) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

std::string ErrorText(int code) {
  switch (code) {
    case kFormulaOk: return "";
    case kFormulaInvalidArgument: return "Invalid argument";
    case kFormulaDivideByZero: return "Divide by zero";
    case kFormulaNotNumeric: return "Not numeric";
    case kFormulaNestingTooDeep: return "Nesting too deep";
    case kFormulaTooLong: return "Formula too long";
    default: return "Unknow error";
  }
}
