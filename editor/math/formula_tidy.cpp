// TidyFormula: the clean-up that turns a mechanically built derivative or folded formula into the
// text a person would write, without changing its value.
//
// Parentheses are removed by marking matched pairs and compacting once per step, so a pass stays
// linear in the length of the text; removing a matched pair never changes how the others match,
// which makes this the same as deleting them one by one.
#include <cstring>
#include <string_view>
#include <vector>

#include "formula.h"

namespace {

constexpr std::size_t kNone = std::string::npos;

std::vector<std::size_t> MatchParentheses(const std::string& text) {
  std::vector<std::size_t> match(text.size(), kNone);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      open.push_back(i);
    } else if (text[i] == ')' && !open.empty()) {
      match[open.back()] = i;
      open.pop_back();
    }
  }
  return match;
}

void RemoveMarked(std::string& text, const std::vector<char>& dead) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!dead[i]) text[out++] = text[i];
  }
  text.resize(out);
}

// "((a))" -> "(a)": the first "(" of a "((" goes with the ")" right after the inner pair.
void RemoveDoubledParentheses(std::string& text) {
  const std::vector<std::size_t> match = MatchParentheses(text);
  std::vector<char> dead(text.size(), 0);
  auto nextAlive = [&](std::size_t i) {
    for (++i; i < text.size() && dead[i]; ++i) {
    }
    return i;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (dead[i] || text[i] != '(') continue;
    const std::size_t inner = nextAlive(i);
    if (inner >= text.size() || text[inner] != '(' || match[inner] == kNone) continue;
    const std::size_t after = nextAlive(match[inner]);
    if (after < text.size() && text[after] == ')') dead[i] = dead[after] = 1;
  }
  RemoveMarked(text, dead);
}

// True when, from `at`, the next operand (its sign skipped) is raised to a power, possibly after
// remainders: the sign in front of it would then move inside the power.
bool PowerFollows(std::string_view text, std::size_t at) {
  for (;;) {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int depth = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && std::strchr("+-*/^%", c) != nullptr) {
        break;
      }
    }
    if (at >= text.size() || text[at] != '%') return at < text.size() && text[at] == '^';
    ++at;
  }
}

// May the "1*" found at `at` - 2 go, given the text `kept` before it?
// After "+", "*", "(" or at the start it always may. After a minus it may when the minus
// subtracts (a-1*b is a-b). When the minus is a sign, "-1*b" is the product of -1 and b, but "-b"
// gives the sign to b's first leaf, and a sign binds before "^": -1*e^x is not -e^x = (-e)^x.
// So a sign keeps its 1 unless -1 starts a product and no power follows.
bool UnitFactorRemovable(const std::string& kept, std::string_view text, std::size_t at) {
  if (kept.empty()) return true;
  const char before = kept.back();
  if (before == '+' || before == '*' || before == '(') return true;
  if (before != '-') return false;
  if (kept.size() == 1) return !PowerFollows(text, at);
  const char opener = kept[kept.size() - 2];
  if (std::strchr("(*/^%+-", opener) == nullptr) return true;  // binary minus
  if (opener != '(' && opener != '*') return false;  // -1 is a divisor, exponent or modulus
  return !PowerFollows(text, at);
}

// Drops factors and powers of one: "1*" at the start of a term, "*1" and "^1" before the end of
// a term.
void RemoveUnitFactors(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '1' && i + 1 < text.size() && text[i + 1] == '*' &&
        UnitFactorRemovable(kept, text, i + 2)) {
      i += 2;
      continue;
    }
    kept.push_back(text[i++]);
  }
  text.swap(kept);
  for (const char op : {'*', '^'}) {
    kept.clear();
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == op && i + 1 < text.size() && text[i + 1] == '1' &&
          (i + 2 == text.size() || std::strchr("+-*(", text[i + 2]) != nullptr)) {
        i += 2;
        continue;
      }
      kept.push_back(text[i++]);
    }
    text.swap(kept);
  }
}

// Removes parentheses around the whole text, around one character and around a number; the
// parentheses of a function call stay. Returns false when a "(" is never closed: the text is
// then left as far as it got and tidying stops.
bool RemoveRedundantParentheses(std::string& text) {
  const std::vector<std::size_t> match = MatchParentheses(text);
  std::vector<char> dead(text.size(), 0);
  const std::size_t n = text.size();
  std::size_t deadCount = 0;
  std::size_t aliveBefore = 0;
  char previous = 0;
  for (std::size_t p = 0; p < n; ++p) {
    if (dead[p]) continue;
    const char c = text[p];
    // "nscthg0" are the last letters of the function names (log10 included).
    if (c == '(' && (previous == 0 || std::strchr("nscthg0", previous) == nullptr)) {
      const std::size_t close = match[p];
      if (close == kNone) {
        RemoveMarked(text, dead);
        return false;
      }
      // Nothing inside the pair has been removed in this step: pairs go from the outside in.
      const std::size_t inside = close - p - 1;
      const std::size_t aliveAfter = n - deadCount - aliveBefore - (close - p + 1);
      const bool whole = aliveBefore == 0 && aliveAfter == 0;
      if (whole || inside == 1 || IsNumericText(std::string_view(text).substr(p + 1, inside))) {
        dead[p] = dead[close] = 1;
        deadCount += 2;
        continue;  // what follows now stands where the "(" stood
      }
    }
    previous = c;
    ++aliveBefore;
  }
  RemoveMarked(text, dead);
  return true;
}

}  // namespace

void TidyFormula(std::string& text) {
  for (;;) {
    const std::size_t before = text.size();
    NormaliseSigns(text);
    RemoveDoubledParentheses(text);
    RemoveUnitFactors(text);
    if (!RemoveRedundantParentheses(text)) return;
    if (text.size() == before) return;
  }
}
