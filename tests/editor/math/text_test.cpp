// The shared text utilities: sign runs, number printing, numeric texts, messages and tidying.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/math/formula.h"

namespace {

struct TextCase {
  const char* in;
  const char* out;
};

TEST(NormaliseSigns, CollapsesSignRuns) {
  const std::vector<TextCase> cases = {
      {"--x", "x"},    {"(--x)", "(x)"},  {"2*--x", "2*x"},  {"2^--x", "2^x"},
      {"x--y", "x+y"}, {"x---y", "x-y"},  {"x----y", "x+y"}, {"---x", "-x"},
      {"x+-y", "x-y"}, {"2%--3", "2%+3"}, {"x-+y", "x-y"},   {"x++y", "x+y"},
      {"-+-x", "x"},   {"+x", "+x"},      {"x-y", "x-y"},    {"", ""},
  };
  for (const TextCase& c : cases) {
    std::string text = c.in;
    NormaliseSigns(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(FormatNumber, SixDecimalsWithoutTrailingZeros) {
  const std::vector<std::pair<double, const char*>> cases = {
      {2.5, "2.5"},
      {3.0, "3"},
      {0.0000001, "0"},
      {-0.0, "-0"},
      {-1.25, "-1.25"},
      {2.0 / 3.0, "0.666667"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::max()).size(), 309u);
}

TEST(IsNumericText, SignConstantsDigitsAndPoints) {
  for (const char* yes :
       {"2", "-2", "+2.5", "1.2.3", ".", "", "-", "e", "-e", "pi", "+pi", "007"}) {
    EXPECT_TRUE(IsNumericText(yes)) << yes;
  }
  for (const char* no : {"x", "2x", "--2", "1e5", "pie", "inf", "nan", "(2)", "2+3", " 2", "ee"}) {
    EXPECT_FALSE(IsNumericText(no)) << no;
  }
}

TEST(ErrorText, EveryCode) {
  EXPECT_EQ(ErrorText(kFormulaOk), "");
  EXPECT_EQ(ErrorText(kFormulaInvalidArgument), "Invalid argument");
  EXPECT_EQ(ErrorText(kFormulaDivideByZero), "Divide by zero");
  EXPECT_EQ(ErrorText(kFormulaNotNumeric), "Not numeric");
  EXPECT_EQ(ErrorText(kFormulaNestingTooDeep), "Nesting too deep");
  EXPECT_EQ(ErrorText(kFormulaTooLong), "Formula too long");
  EXPECT_EQ(ErrorText(-6), "Unknow error");
  EXPECT_EQ(ErrorText(7), "Unknow error");
}

TEST(TidyFormula, RemovesWhatLeavesTheValueAlone) {
  const std::vector<TextCase> cases = {
      {"((x))", "x"},
      {"(x)^1", "x"},
      {"1*x+0", "x+0"},
      {"sin(x)", "sin(x)"},
      {"sin((x+1))", "sin(x+1)"},
      {"2*x^1*1", "2*x"},
      {"(x*1+1*x)", "x+x"},
      {"(-1*1)/(x)^2", "-1/x^2"},
      {"(1)/2", "1/2"},
      {"1*2^x*ln(2)", "2^x*ln(2)"},
      {"x*1.5", "x*1.5"},  // "*1" of a longer number stays
      {"x*10", "x*10"},
      {"x^12", "x^12"},
      {"x/1*y", "x/1*y"},        // only "1*" after "+-*(" goes
      {"(x*1)+y", "(x*1)+y"},    // ... and "*1" before ")" stays
      {"a-1*b^2", "a-b^2"},      // a minus that subtracts keeps losing its 1
      {"-1*cos(x)", "-cos(x)"},  // a sign may take the place of -1 when no power follows
      {"(-1)*sech(x)*tanh(x)", "-sech(x)*tanh(x)"},
      {"2*-1*y", "2*-y"},
      // A sign binds before "^": -1*e^x is -(e^x), but -e^x would be (-e)^x.
      {"-1*e^x", "-1*e^x"},
      {"x*-1*e^(-x)", "x*-1*e^(-x)"},
      {"-1*sec(x)^2", "-1*sec(x)^2"},
      {"-1*y%3^2", "-1*y%3^2"},
      {"-1*-x^2", "-1*-x^2"},
      // A -1 that is an exponent, divisor or modulus keeps its 1: x^-1*y is not x^-y.
      {"x^-1*y", "x^-1*y"},
      {"x/-1*y", "x/-1*y"},
      {"x%-1*y", "x%-1*y"},
      {"(x+1", "(x+1"},  // a stray parenthesis leaves the text as it is
      {"((x)", "((x)"},
      {"x)", "x)"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    std::string text = c.in;
    TidyFormula(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// The evaluator reads some text leniently; there tidying keeps the text as far as its value
// needs. Each case gives the value of the original text and what tidying makes of it.
TEST(TidyFormula, KeepsTheValueOfTextTheEvaluatorReadsLeniently) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"asec((+4)4)", "asec((+4)4)"},  // "(+4)4" is 4: what follows a group's ")" is ignored
      {"(2)3+x", "(2)3+x"},
      {"(2)*(x", "(2)*(x"},  // one stray "(" and the whole text is one group: 2
      {"(-8)^(1x*(", "(-8)^(1x*("},
      {"sin (x)", "sin (x)"},  // spaces and capitals do not hide a function name
      {"SIN(X)*1", "SIN(X)"},
      {"*1-x", "*1-x"},        // "*1" goes only after an operand: 0*1-x is not -x
      {"x^ -1*e", "x^ -1*e"},  // the space hides neither the exponent nor its sign
      {"x- 1*e", "x- e"},
      {"x^ +1*e", "x^ +1*e"},  // nor does a plus sign lend the exponent what follows
      {"x/+1*e", "x/+1*e"},
      {"x%-+1*e", "x%-1*e"},
      {"x+ 1*e", "x+ e"},
      {"(+1*x)", "+x"},
      {"-(-(-))-x", "-(-(-))-x"},  // "(-)" is 0; without its parentheses the sign joins
      {"2*(-3)", "2*-3"},          // a signed number needs no parentheses
      {std::string("((x))\0", 6), std::string("(x)\0", 4)},  // a NUL byte is no operator
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    TidyFormula(text);
    EXPECT_EQ(text, c.out) << c.in;
    for (const char* t : {"0.5", "3"}) {
      auto at = [t](std::string formula) {
        for (std::size_t p; (p = formula.find('x')) != std::string::npos;) formula.replace(p, 1, t);
        for (std::size_t p; (p = formula.find('X')) != std::string::npos;) formula.replace(p, 1, t);
        return formula;
      };
      double before = 0.0, after = 0.0;
      if (EvaluateFormula(at(c.in), before) != kFormulaOk) continue;
      ASSERT_EQ(EvaluateFormula(at(text), after), kFormulaOk) << c.in << " at x = " << t;
      EXPECT_EQ(after, before) << c.in << " at x = " << t;
    }
  }
}

}  // namespace
