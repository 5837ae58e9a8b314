// TidyFormula: the clean-up that turns a mechanically built derivative or folded formula into the
// text a person would write, without changing its value.
//
// Parentheses are removed by marking matched pairs and compacting once per step, so a pass stays
// linear in the length of the text; removing a matched pair never changes how the others match,
// which makes this the same as deleting them one by one.
#include <string_view>
#include <utility>
#include <vector>

#include "editor/math/formula.h"
#include "editor/math/formula_syntax.h"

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
  const auto skipSpaces = [&] {
    while (at < text.size() && text[at] == ' ') ++at;
  };
  for (;;) {
    skipSpaces();
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    skipSpaces();
    int depth = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && formula_detail::IsAnyOf(c, "+-*/^%")) {
        break;
      }
    }
    if (at >= text.size() || text[at] != '%') return at < text.size() && text[at] == '^';
    ++at;
  }
}

// May the "1*" found at `at` - 2 go, given the text `kept` before it?
// After "*", "(", an adding "+" or at the start it always may. After a minus it may when the minus
// subtracts (a-1*b is a-b). When the minus is a sign, "-1*b" is the product of -1 and b, but "-b"
// gives the sign to b's first leaf, and a sign binds before "^": -1*e^x is not -e^x = (-e)^x.
// So a sign keeps its 1 unless -1 starts a product and no power follows. Spaces count for
// nothing, as the evaluator removes them first.
bool UnitFactorRemovable(const std::string& kept, std::string_view text, std::size_t at) {
  const std::size_t last = kept.find_last_not_of(' ');
  if (last == std::string::npos) return true;
  const char before = kept[last];
  if (before == '*' || before == '(') return true;
  if (before != '-' && before != '+') return false;
  const std::size_t previous = last == 0 ? std::string::npos : kept.find_last_not_of(' ', last - 1);
  if (before == '+') {
    // A plus that adds, or a sign that starts a term, may lose the 1 after it; a sign of a
    // divisor, exponent or modulus may not: x^+1*e is (x^+1)*e, x^+e is x^(+e).
    return previous == std::string::npos || !formula_detail::IsAnyOf(kept[previous], "/^%+-");
  }
  if (previous == std::string::npos) return !PowerFollows(text, at);
  const char opener = kept[previous];
  if (!formula_detail::IsAnyOf(opener, "(*/^%+-")) return true;  // binary minus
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
  // "*1" and "^1" go only after an operand: "*1-x" at the start is 0*1-x, not -x.
  const auto operandEnds = [&kept] {
    const auto last = kept.find_last_not_of(' ');
    return last != std::string::npos && !formula_detail::IsAnyOf(kept[last], "+-*/^%(");
  };
  for (const char op : {'*', '^'}) {
    kept.clear();
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == op && i + 1 < text.size() && text[i + 1] == '1' &&
          (i + 2 == text.size() || formula_detail::IsAnyOf(text[i + 2], "+-*(")) && operandEnds()) {
        i += 2;
        continue;
      }
      kept.push_back(text[i++]);
    }
    text.swap(kept);
  }
}

// One character of an operand, or a number with or without a sign: what stays one leaf without
// its parentheses. A lone sign or operator, or nothing at all, would join its neighbours.
bool IsOperandText(std::string_view text) {
  if (text.size() == 1) return !formula_detail::IsAnyOf(text[0], "+-*/^%() ");
  return IsNumericText(text) && text.find_first_not_of("+-.") != std::string_view::npos;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Removes parentheses around the whole text, around one character and around a number; the
// parentheses of a function call stay.
//
// The evaluator reads text leniently: spaces go, letters count in either case, and a group
// "(a)" followed directly by more of the same operand, as in "(4)4", stands for a alone (what
// follows its ")" is ignored). So a pair stays where that reading would change: after a function
// name in any case or spacing, and where the ")" is not followed by an operator, a ")" or the
// end.
void RemoveRedundantParentheses(std::string& text) {
  const std::vector<std::size_t> match = MatchParentheses(text);
  std::vector<char> dead(text.size(), 0);
  const std::size_t n = text.size();
  // The first character at or after i that is still there: dead characters point past
  // themselves, with the paths shortened as they are walked.
  std::vector<std::size_t> next(n + 1);
  for (std::size_t i = 0; i <= n; ++i) next[i] = i;
  auto firstAlive = [&](std::size_t i) {
    std::size_t root = i;
    while (next[root] != root) root = next[root];
    while (next[i] != root) i = std::exchange(next[i], root);
    return root;
  };
  auto kill = [&](std::size_t i) {
    dead[i] = 1;
    next[i] = i + 1;
  };
  auto followedByOperand = [&](std::size_t close) {
    std::size_t after = firstAlive(close + 1);
    while (after < n && text[after] == ' ') after = firstAlive(after + 1);
    return after < n && !formula_detail::IsAnyOf(text[after], "+-*/^%)");
  };

  std::size_t deadCount = 0;
  std::size_t aliveBefore = 0;
  char previous = 0;  // the last character kept before this one, spaces skipped, lower case
  for (std::size_t p = 0; p < n; ++p) {
    if (dead[p]) continue;
    const char c = text[p];
    // "nscthg0" are the last letters of the function names (log10 included).
    if (c == '(' && (previous == 0 || !formula_detail::IsAnyOf(previous, "nscthg0"))) {
      const std::size_t close = match[p];
      // Nothing inside the pair has been removed in this step: pairs go from the outside in.
      const std::size_t inside = close - p - 1;
      const std::size_t aliveAfter = n - deadCount - aliveBefore - (close - p + 1);
      const bool whole = aliveBefore == 0 && aliveAfter == 0;
      const bool removable = whole || IsOperandText(std::string_view(text).substr(p + 1, inside));
      if (removable && !followedByOperand(close)) {
        kill(p);
        kill(close);
        deadCount += 2;
        continue;  // what follows now stands where the "(" stood
      }
    }
    if (c != ' ') previous = LowerAscii(c);
    ++aliveBefore;
  }
  RemoveMarked(text, dead);
}

// True when every "(" has its ")" and every ")" its "(". Only then does a pair of parentheses
// group what it encloses: the evaluator counts depth from the right, and one stray parenthesis
// shifts how it splits everything to its left.
bool Balanced(std::string_view text) {
  long depth = 0;
  for (const char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return false;
    }
  }
  return depth == 0;
}

}  // namespace

void TidyFormula(std::string& text) {
  for (;;) {
    const std::size_t before = text.size();
    NormaliseSigns(text);
    // Text with a stray parenthesis is read in ways no rule below foresees: it keeps its form.
    if (!Balanced(text)) return;
    RemoveDoubledParentheses(text);
    RemoveUnitFactors(text);
    RemoveRedundantParentheses(text);
    if (text.size() == before) return;
  }
}
