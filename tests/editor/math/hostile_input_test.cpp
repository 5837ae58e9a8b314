// Hostile formulas end in a failure code, never in a crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/math/formula.h"

namespace {

// Joins `times` copies of `piece`; zero or a negative count gives the empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Wraps `core` in `depth` copies of `open` and then `depth` closing parentheses, so
// `Nested("sin(", 2, "x")` is `"sin(sin(x))"`. It balances only when each `open` piece holds one
// "(".
std::string Nested(const std::string& open, int depth, const std::string& core) {
  return Repeat(open, depth) + core + std::string(depth, ')');
}

// The failure code that each of the three engine stages gives for one formula.
struct StageCodes {
  int evaluate;
  int normalise;
  int derive;
};

// Runs all three stages on the same text with tidying on. Whatever they return, success or
// failure, neither text may grow past `kMaxFormulaLength`.
StageCodes RunAll(const std::string& formula) {
  StageCodes outcome{};
  double value = 0.0;
  outcome.evaluate = EvaluateFormula(formula, value);
  const std::string folded = NormaliseFormula(formula, 1, outcome.normalise);
  const std::string derived = DifferentiateFormula(formula, 1, outcome.derive);
  EXPECT_LE(folded.size(), kMaxFormulaLength);
  EXPECT_LE(derived.size(), kMaxFormulaLength);
  return outcome;
}

// A chain of 3000 "+" or "^" is expected to count as too deep, just like parentheses and calls.
TEST(HostileInput, NestingThousandsDeepIsTooDeep) {
  for (const std::string& formula :
       {Nested("(", 5000, "1"), Nested("sin(", 3000, "x"), Nested("-(", 4000, "x"),
        Repeat("1+", 3000) + "1", Repeat("x^", 3000) + "2"}) {
    const StageCodes o = RunAll(formula);
    // Only the first 20 characters go into the message, so a failure stays readable.
    EXPECT_EQ(o.evaluate, kFormulaNestingTooDeep) << formula.substr(0, 20);
    EXPECT_EQ(o.normalise, kFormulaNestingTooDeep) << formula.substr(0, 20);
    EXPECT_EQ(o.derive, kFormulaNestingTooDeep) << formula.substr(0, 20);
  }
  // Without a code argument, the stage returns the failure's message as its text.
  EXPECT_EQ(NormaliseFormula(Nested("(", 5000, "1"), 1), "Nesting too deep");
  EXPECT_EQ(DifferentiateFormula(Nested("(", 5000, "1"), 1), "Nesting too deep");
}

TEST(HostileInput, NestingWithinTheLimitWorks) {
  double value = 0.0;
  // `kMaxFormulaNesting - 1` groups still evaluate, while exactly `kMaxFormulaNesting` fail.
  EXPECT_EQ(EvaluateFormula(Nested("(", kMaxFormulaNesting - 1, "7"), value), kFormulaOk);
  EXPECT_EQ(value, 7.0);
  EXPECT_EQ(EvaluateFormula(Nested("(", kMaxFormulaNesting, "7"), value), kFormulaNestingTooDeep);
  EXPECT_EQ(EvaluateFormula(Repeat("1+", 400) + "1", value), kFormulaOk);
  EXPECT_EQ(value, 401.0);
  EXPECT_EQ(NormaliseFormula(Nested("sin(", 100, "x"), 1), Nested("sin(", 100, "x"));
}

TEST(HostileInput, AMegabyteIsTooLong) {
  // Each text is 1 << 20 = 1048576 bytes; "x+" repeated 1 << 19 times is the same size, and spaces
  // count toward the length too.
  for (const std::string& formula :
       {std::string(1 << 20, '1'), Repeat("x+", 1 << 19), std::string(1 << 20, ' ')}) {
    const StageCodes o = RunAll(formula);
    EXPECT_EQ(o.evaluate, kFormulaTooLong);
    EXPECT_EQ(o.normalise, kFormulaTooLong);
    EXPECT_EQ(o.derive, kFormulaTooLong);
  }
  // One byte over the limit is enough to fail.
  EXPECT_EQ(DifferentiateFormula(std::string(kMaxFormulaLength + 1, '1'), 1), "Formula too long");
}

TEST(HostileInput, DerivativesThatWouldOutgrowTheLimitAreTooLong) {
  // The product rule copies every factor into every term: 700 factors give megabytes.
  int code = kFormulaOk;
  const std::string derived = DifferentiateFormula(Repeat("sin(x)*", 700) + "x", 1, code);
  EXPECT_EQ(code, kFormulaTooLong);
  EXPECT_EQ(derived, "Formula too long");
}

TEST(HostileInput, UnbalancedParenthesesFailWhenEvaluated) {
  for (const char* formula : {"(1", "1)", "((1)", "(1))", "sin(1", "sin(1))", ")(", "(1+2", "1+2)",
                              "2*(3", "(((((", ")))))", "sin(", "(1)+)"}) {
    const StageCodes o = RunAll(formula);
    EXPECT_EQ(o.evaluate, kFormulaNotNumeric) << formula;
  }
  // This is deep and unbalanced at once, and the expected code is not numeric rather than nesting
  // too deep.
  const StageCodes o = RunAll(Repeat("(", 20000) + "1" + Repeat(")", 100));
  EXPECT_EQ(o.evaluate, kFormulaNotNumeric);
}

TEST(HostileInput, NonAsciiBytesAreSymbols) {
  // The length 4 keeps the NUL byte inside the string.
  const std::string formulas[] = {
      "\xC3\xA9", "1+\xFF", "sin(\x80)", std::string("1\0+2", 4), "\xE2\x88\x9A(4)", "X\xC3\x89"};
  for (const std::string& formula : formulas) {
    const StageCodes o = RunAll(formula);
    EXPECT_EQ(o.evaluate, kFormulaNotNumeric);
    // Differentiation still succeeds and treats these bytes as symbols.
    EXPECT_EQ(o.derive, kFormulaOk);
  }
  EXPECT_EQ(DifferentiateFormula("\xC3\xA9", 1),
            "d\xC3\xA9/dx");  // bytes are kept, not lower-cased
}

// Random byte strings over the formula alphabet and beyond: every call returns.
TEST(HostileInput, RandomTextNeverBreaksTheEngine) {
  const std::string alphabet = "()()+-*/^%.0123456789xepisncoqrtlgbah \xFF\x80";
  std::uint64_t state = 12345;
  // Seed 12345 is fixed, so a failing formula repeats on every run.
  auto next = [&state](unsigned n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state >> 33) % n);
  };
  for (int i = 0; i < 3000; ++i) {
    std::string formula;
    // Lengths run from 0 to 119, so the empty formula is included.
    const unsigned length = next(120);
    for (unsigned k = 0; k < length; ++k) formula += alphabet[next(alphabet.size())];
    const StageCodes o = RunAll(formula);
    // Every code must lie between `kFormulaTooLong` and `kFormulaOk`.
    EXPECT_GE(o.evaluate, kFormulaTooLong) << formula;
    EXPECT_LE(o.evaluate, kFormulaOk) << formula;
    // The untidied derivative is tidied separately; only that the call returns is checked.
    std::string tidied = DifferentiateFormula(formula, 0);
    TidyFormula(tidied);
  }
}

}  // namespace
