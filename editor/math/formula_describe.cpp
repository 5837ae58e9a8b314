// Messages for failures of a CompiledFormula that name the word at fault and where it stands.
#include <cstdio>
#include <string>

#include "editor/math/formula_compiled.h"

namespace {

// %g keeps six significant digits and drops trailing zeros: 0.1234567 prints as 0.123457, 2.0 as 2
// and 1e20 as 1e+20.
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string Quoted(std::string_view word) {
  std::string quoted;
  quoted.reserve(word.size() + 2);
  quoted.push_back('"');
  quoted.append(word);
  quoted.push_back('"');
  return quoted;
}

// Positions are byte offsets into text; CharacterNumber turns them into the 1-based character
// count a user sees.
std::string At(std::string_view text, std::size_t position) {
  return " at character " + std::to_string(CharacterNumber(text, position));
}

// Why an atom is no number: a parenthesis without its partner, an unknown call, an upper-case X
// or simply a name the language does not know.
std::string UnreadableAtom(std::string_view text, std::size_t position, std::size_t length,
                           bool timeAllowed) {
  const std::string_view word = text.substr(position, length);
  std::size_t open = std::string_view::npos;
  int depth = 0;
  // The scan returns at the first ")" that closes nothing; open keeps the offset where depth last
  // rose from 0, so in "(1)+(2" the unclosed "(" reported is the one at offset 4.
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '(') {
      if (depth++ == 0) open = i;
    } else if (word[i] == ')' && --depth < 0) {
      return Quoted(")") + At(text, position + i) + " has no \"(\"";
    }
  }
  if (depth > 0) return Quoted("(") + At(text, position + open) + " is never closed";
  // With the parentheses balanced, a "(" marks a call that no prefix matched; its name drops
  // leading signs and spaces and trailing spaces, so "- foo (2)" names "foo".
  const std::size_t call = word.find('(');
  if (call != std::string_view::npos) {
    std::size_t start = 0;
    while (start < call && (word[start] == '+' || word[start] == '-' || word[start] == ' '))
      ++start;
    std::size_t end = call;
    while (end > start && word[end - 1] == ' ') --end;
    return "unknown function " + Quoted(word.substr(start, end - start)) +
           At(text, position + start);
  }
  if (timeAllowed && word.find('X') != std::string_view::npos)
    return Quoted(word) + At(text, position) + " is not a number; the time is a lower-case x";
  return Quoted(word) + At(text, position) +
         (timeAllowed ? " is not a number, a constant or x" : " is not a number or a constant");
}

}  // namespace

std::string CompiledFormula::Describe(const FormulaFailure& failure) const {
  // failure.position must not exceed the size of text_, or substr throws std::out_of_range; a
  // length running past the end is cut to it.
  const std::string_view word = std::string_view(text_).substr(failure.position, failure.length);
  switch (failure.code) {
    case kFormulaTooLong:
      return "the formula has " + std::to_string(text_.size()) + " characters, more than " +
             std::to_string(kMaxFormulaLength);
    case kFormulaNestingTooDeep:
      return "nested more than " + std::to_string(kMaxFormulaNesting) + " levels deep" +
             At(text_, failure.position);
    case kFormulaNotNumeric:
      if (failure.dependsOnTime) {
        return Quoted(word) + At(text_, failure.position) +
               " is not a number at x = " + Number(failure.argument);
      }
      return UnreadableAtom(text_, failure.position, failure.length, variable_ == Variable::Time);
    case kFormulaDivideByZero:
      if (word == "/" || (word == "%" && failure.argument == 0.0))
        return Quoted(word) + At(text_, failure.position) + " divides by 0";
      // A "%" whose divisor is nonzero but truncates to 0 gets its own message: 5 % 0.5 reads "has
      // the divisor 0.5, which truncates to 0".
      if (word == "%") {
        return Quoted(word) + At(text_, failure.position) + " has the divisor " +
               Number(failure.argument) + ", which truncates to 0";
      }
      // Any other site, such as a call whose inner division fails (atanh at 1), is named as
      // written, together with the argument it got.
      return word.empty() ? std::string("a division by 0")
                          : std::string(word) + At(text_, failure.position) + " divides by 0 for " +
                                Number(failure.argument);
    case kFormulaInvalidArgument:
      // For "^", base holds the left operand and argument the exponent, so (-8)^0.5 reads "raises
      // the negative -8 to the non-integer power 0.5".
      if (word == "^") {
        return Quoted(word) + At(text_, failure.position) + " raises the negative " +
               Number(failure.base) + " to the non-integer power " + Number(failure.argument);
      }
      return std::string(word) + At(text_, failure.position) + " is undefined for " +
             Number(failure.argument);
    default: return ErrorText(failure.code);
  }
}

// Counting starts at 1 and adds one per non-continuation byte before position: in "é+x" (bytes C3
// A9 2B) offset 2 is character 2, and an offset past the end counts the whole text.
std::size_t CharacterNumber(std::string_view text, std::size_t position) {
  // UTF-8 continuation bytes (10xxxxxx) belong to the character before them.
  std::size_t characters = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
  }
  return characters;
}

// Skips trailing spaces and tabs, then returns the offset of the last remaining character if it is
// + - * / ^ or %. "2 + " gives 2; blank text or any other last character gives npos.
std::size_t TrailingOperator(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (end == 0) return std::string_view::npos;
  const char last = text[end - 1];
  const bool isOperator =
      last == '+' || last == '-' || last == '*' || last == '/' || last == '^' || last == '%';
  return isOperator ? end - 1 : std::string_view::npos;
}
