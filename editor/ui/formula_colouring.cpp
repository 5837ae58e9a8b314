/*
 * Splits one line of formula text into coloured runs and collects case corrections for recognised
 * words. Scan walks left to right and at each position tries a comment opener, a quote delimiter,
 * a number, then a word. Words are looked up in blank-padded lists whose lower-cased copies the
 * setters keep in step. MakeFormulaSyntax configures the function page's language.
 */
#include "editor/ui/formula_colouring.h"

#include <locale.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qlx::editor {

// Blanks around every word let a lookup of " log " miss the "log" inside " log10 ".
const char* const kFormulaKeywords =
    " sin cos tan sec cosec cot sinh cosh tanh sech cosech coth asin acos atan asec acosec acot"
    " asinh acosh atanh asech acosech acoth sqrt log10 log ln sign abs ";
const char* const kFormulaConstants = " pi e ";

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || IsAsciiDigit(c); }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Characters the C library's decimal conversion consumes from the start of s, independent of the
// process locale (a Qt program runs under the user's locale, whose decimal mark may be a comma).
int NumberLength(const char* s) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  // The length runs to where strtod stops: for "1.5e3*x" it is 5, for "2*pi" it is 1.
  strtod_l(s, &end, cLocale);
  return static_cast<int>(end - s);
}

}  // namespace

FormulaSyntax::FormulaSyntax() = default;

void FormulaSyntax::SetKeywords(std::string_view words) {
  keywords_ = words;
  keywordsLower_ = Lower(words);
}

void FormulaSyntax::SetConstants(std::string_view words) {
  constants_ = words;
  constantsLower_ = Lower(words);
}

std::string FormulaSyntax::Lookup(std::string_view word, const std::string& list,
                                  const std::string& lowerList) const {
  // An empty word would search for two blanks, which the single-blank lists never contain.
  if (word.empty()) return {};
  std::string key = " ";
  key += caseSensitive_ ? std::string(word) : Lower(word);
  key += ' ';
  const std::string& haystack = caseSensitive_ ? list : lowerList;
  const auto at = haystack.find(key);
  if (at == std::string::npos) return {};
  // The spelling is cut from the original list at the offset found in the lower-cased one, which
  // works because lower-casing keeps every length: "SIN" finds " sin " and returns "sin".
  return list.substr(at + 1, word.size());
}

std::string FormulaSyntax::KeywordSpelling(std::string_view word) const {
  return Lookup(word, keywords_, keywordsLower_);
}

std::string FormulaSyntax::ConstantSpelling(std::string_view word) const {
  return Lookup(word, constants_, constantsLower_);
}

int FormulaSyntax::LineEnd(std::string_view text, int from) const {
  int i = from;
  while (i < static_cast<int>(text.size()) && !IsLineBreak(text[i])) ++i;
  return i;
}

ScanResult FormulaSyntax::Scan(std::string_view text) const {
  ScanResult result;
  const int n = static_cast<int>(text.size());
  const std::string buffer(text);  // zero-terminated copy for the number conversion
  int i = 0;
  while (i < n) {
    const char c = text[i];
    // A NUL first character turns comments off, and a NUL second character makes the opener one
    // character long; the function page uses the single character 0x01.
    const bool commentStart = c != '\0' && c == comment_[0] &&
                              (comment_[1] == '\0' || (i + 1 < n && text[i + 1] == comment_[1]));
    if (commentStart) {
      const int end = LineEnd(text, i);
      result.runs.push_back({i, end, RunKind::Comment});
      i = end;
    } else if (c != '\0' && delimiters_.find(c) != std::string::npos) {
      // An unclosed quote runs to the line break, which stays outside the run.
      int end = i + 1;
      while (end < n && text[end] != c && !IsLineBreak(text[end])) ++end;
      if (end < n && text[end] == c) ++end;
      result.runs.push_back({i, end, RunKind::Quoted});
      i = end;
    } else if (IsAsciiDigit(c)) {
      const int end = i + std::max(1, NumberLength(buffer.c_str() + i));
      result.runs.push_back({i, end, RunKind::Number});
      i = end;
    } else if (IsWordStart(c)) {
      int end = i + 1;
      while (end < n && IsWordChar(text[end])) ++end;
      const std::string_view word = text.substr(i, end - i);
      const std::string keyword = KeywordSpelling(word);
      const std::string constant = keyword.empty() ? ConstantSpelling(word) : std::string();
      // Rewrites need case-insensitive lookup and case changing: "SIN(x)" yields a Keyword run
      // 0..3 and the rewrite {0, "sin"}.
      const bool rewrite = !caseSensitive_ && changeCase_;
      if (!keyword.empty()) {
        if (rewrite && keyword != word) result.rewrites.push_back({i, keyword});
        if (!commentKeyword_.empty() && Lower(word) == Lower(commentKeyword_)) {
          end = LineEnd(text, i);
          result.runs.push_back({i, end, RunKind::Comment});
        } else {
          result.runs.push_back({i, end, RunKind::Keyword});
        }
      } else if (!constant.empty()) {
        if (rewrite && constant != word) result.rewrites.push_back({i, constant});
        result.runs.push_back({i, end, RunKind::Constant});
      }
      // The whole word is skipped even when unlisted, so the digit in "x2" is never read as a
      // number.
      i = end;
    } else {
      ++i;
    }
  }
  return result;
}

FormulaSyntax MakeFormulaSyntax() {
  FormulaSyntax syntax;
  syntax.SetCaseSensitive(false);
  syntax.SetChangeCase(true);
  // No comment keyword is set, so only 0x01 opens a comment here.
  syntax.SetCommentChars('\x01', '\0');
  syntax.SetStringDelimiters("\"");
  syntax.SetKeywords(kFormulaKeywords);
  syntax.SetConstants(kFormulaConstants);
  return syntax;
}

}  // namespace qlx::editor
