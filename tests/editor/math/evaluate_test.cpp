// EvaluateFormula: values, the language's precedence and sign rules, and every failure code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula.h"

namespace {

// The value as FormatNumber prints it, or the failure's ErrorText.
std::string Evaluated(const std::string& formula) {
  double value = 0.0;
  const int code = EvaluateFormula(formula, value);
  return code == kFormulaOk ? FormatNumber(value) : ErrorText(code);
}

struct Case {
  const char* formula;
  const char* result;
};

TEST(EvaluateFormula, PrecedenceSignsAndNumbers) {
  const std::vector<Case> cases = {
      {"2^3^2", "64"},  // every group binds to the left, the power too
      {"-2^2", "4"},    // the sign belongs to the leaf
      {"2*-3", "-6"},
      {"2^-1", "0.5"},
      {"-3-2", "-5"},
      {"1+2*3", "7"},
      {"2*3^2", "18"},
      {"8/4/2", "1"},
      {"7%4*2", "6"},
      {"-7%4", "-3"},   // remainder with the sign of the left operand
      {"7.9%2.5", "1"}, // operands truncated first
      {"-4%2", "0"},    // an integer remainder has no negative zero
      {"(-8)^3", "-512"},
      {"SIN ( PI / 2 )", "1"},
      {"-pi", "-3.141593"},
      {"+e", "2.718282"},
      {"2*", "0"},      // an empty operand counts as 0
      {"", "0"},
      {"1.2.3", "1.2"}, // the longest valid leading number
      {".5", "0.5"},
      {"sin(1)2", "0.841471"},  // text after a call is ignored
      {"0^-1", "inf"},
      {"--2", "2"},
      {"3--2", "5"},
      {"3-+1", "2"},    // "-+" and "++" read as one sign
      {"3-+-1", "4"},
      {"2*++3", "6"},
      {"-+-2", "2"},
      {"2%--3", "2"},
      {"(((2)))", "2"},
      {"-(2+3)", "-5"},
      {"-sqrt(4)", "-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
}

TEST(EvaluateFormula, Functions) {
  const std::vector<Case> cases = {
      {"sin(pi/6)", "0.5"},      {"cos(pi)", "-1"},          {"tan(pi/4)", "1"},
      {"sec(0)", "1"},           {"cosec(pi/2)", "1"},       {"cot(pi/4)", "1"},
      {"sinh(1)", "1.175201"},   {"cosh(1)", "1.543081"},    {"tanh(1)", "0.761594"},
      {"sech(1)", "0.648054"},   {"cosech(1)", "0.850918"},  {"coth(1)", "1.313035"},
      {"asin(0.5)", "0.523599"}, {"acos(0.5)", "1.047198"},  {"atan(1)", "0.785398"},
      {"asec(2)", "1.047198"},   {"acosec(2)", "0.523599"},  {"acot(1)", "0.785398"},
      {"asinh(1+1)", "1.443635"}, {"acosh(2)", "1.316958"}, {"atanh(0.5)", "0.549306"},
      {"asech(0.5)", "1.316958"}, {"acosech(2)", "0.481212"}, {"acosech(-2)", "-0.481212"},
      {"acoth(2)", "0.549306"},  {"sqrt(4)", "2"},           {"log10(100)", "2"},
      {"log(e)", "1"},           {"ln(e)", "1"},             {"sign(0)", "1"},
      {"sign(-3)", "-1"},        {"abs(-2.5)", "2.5"},       {"-abs(-2.5)", "-2.5"},
      {"sin(cos(0)*pi/2)", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
}

TEST(EvaluateFormula, Failures) {
  const std::vector<Case> cases = {
      {"7%0", "Divide by zero"},
      {"7%0.5", "Divide by zero"},  // the divisor truncates to 0
      {"1/0", "Divide by zero"},
      {"1/-0", "Divide by zero"},
      {"(-8)^(1/3)", "Invalid argument"},
      {"sqrt(0)", "Invalid argument"},
      {"sqrt(-1)", "Invalid argument"},
      {"log(0)", "Invalid argument"},
      {"ln(-1)", "Invalid argument"},
      {"log10(0)", "Invalid argument"},
      {"asin(1.5)", "Invalid argument"},
      {"acos(-2)", "Invalid argument"},
      {"asec(0.5)", "Invalid argument"},
      {"acosec(0)", "Invalid argument"},
      {"acot(0)", "Invalid argument"},
      {"cot(0)", "Invalid argument"},
      {"cosec(0)", "Invalid argument"},
      {"cosech(0)", "Invalid argument"},
      {"coth(0)", "Invalid argument"},
      {"acosh(1)", "Invalid argument"},   // square root of 0 inside
      {"asech(1)", "Invalid argument"},
      {"asech(0)", "Divide by zero"},
      {"atanh(1)", "Divide by zero"},
      {"atanh(-1)", "Invalid argument"},  // logarithm of 0
      {"acoth(1)", "Divide by zero"},
      {"acoth(0.5)", "Invalid argument"},
      {"acosech(0)", "Divide by zero"},
      {"x+1", "Not numeric"},
      {"2x", "Not numeric"},
      {"1e5", "Not numeric"},             // no exponent notation
      {"sin(x)", "Not numeric"},
      {"foo(1)", "Not numeric"},
      {"1/0+x", "Divide by zero"},        // the left operand fails first
      {"x+1/0", "Not numeric"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
}

TEST(EvaluateFormula, FailureLeavesTheValueAlone) {
  double value = 42.0;
  EXPECT_EQ(EvaluateFormula("1/0", value), kFormulaDivideByZero);
  EXPECT_EQ(value, 42.0);
  EXPECT_EQ(EvaluateFormula("3", value), kFormulaOk);
  EXPECT_EQ(value, 3.0);
}

TEST(EvaluateFormula, SubstitutedSampleTimesAsTheDrawWritesThem) {
  // The draw writes x with "%.32f"; the long digit runs must read back exactly.
  double value = 0.0;
  ASSERT_EQ(EvaluateFormula("30000*sin(2*pi*2500.00000000000000000000000000000000/10000)", value), kFormulaOk);
  EXPECT_DOUBLE_EQ(value, 30000.0);
  ASSERT_EQ(EvaluateFormula("10*0.10000000000000000555111512312578", value), kFormulaOk);
  EXPECT_DOUBLE_EQ(value, 1.0);
}

}  // namespace
