// formula_syntax.h - how formula text is split into operations and leaves, shared by the
// evaluator, the folding and the differentiation (internal to the formula library).
//
// A formula is never stored as a tree: every operation works on a view of the prepared text,
// splits it at its root operator (FindSplit) and recurses into the two sides, left first, which
// visits the parts in the same order as a prefix-ordered node list would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formula_detail {

inline constexpr std::size_t kNoSplit = std::string_view::npos;
// Intermediate texts (a derivative before tidying, a folded operand) may grow past the input
// limit by this factor before the engine gives up.
inline constexpr std::size_t kMaxIntermediateLength = 4 * 65536;

// True when c is one of the characters of set (never for the NUL byte, which is a character of
// the text like any other).
inline bool IsAnyOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Spaces removed, ASCII letters lower-cased, signs normalised. Any part of a prepared text that
// a split or a call argument yields is itself prepared, so it is never prepared twice.
std::string PrepareFormula(std::string_view text);

// A prepared text that remembers where each of its characters came from. Preparing only drops
// spaces and signs and turns a run of signs into at most one sign, so every other character keeps
// its order: origin[i] is its place in the text as given, and a sign stands for the first sign of
// its run there. isTime[i] tells a lower-case x as given (the time) from an X lower-cased.
struct TracedText {
  std::string text;
  std::vector<std::uint32_t> origin;
  std::vector<char> isTime;
};
TracedText PrepareTraced(std::string_view text);

// Position of the root operator, or kNoSplit for a leaf: the rightmost operator at parenthesis
// depth 0 of the lowest group present; a "+" or "-" at the start or after "*", "/", "^", "%" is a
// sign and never a root.
std::size_t FindSplit(std::string_view text);

// Function prefixes in matching order; the index is the function number.
inline constexpr int kFunctionCount = 31;
inline constexpr int kParenthesis = 0;
extern const std::string_view kFunctionPrefix[kFunctionCount];

struct Leaf {
  int function = -1;          // index into kFunctionPrefix, -1 for an atom
  int sign = 1;               // -1 when the text starts with "-"
  std::string_view argument;  // between the first "(" and the last ")" (functions only)
};
Leaf AnalyseLeaf(std::string_view text);

// "e" and "pi" (with an optional sign) as the constants, otherwise the leading decimal number,
// 0 when there is none.
double TextValue(std::string_view text);

// One binary operation on numbers; returns a FormulaCode.
int ApplyOperator(char op, double left, double right, double& result);
// Function `function` of a known argument, before the leaf's sign; returns a FormulaCode.
int ApplyFunction(int function, double argument, double& result);

// Counts how deep the current recursion is, across all the engine's recursive walks.
struct Nesting {
  int depth = 0;
};
class NestingGuard {
 public:
  explicit NestingGuard(Nesting& nesting) : nesting_(nesting) { ++nesting_.depth; }
  ~NestingGuard() { --nesting_.depth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool TooDeep() const;

 private:
  Nesting& nesting_;
};

}  // namespace formula_detail
