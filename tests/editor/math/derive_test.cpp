// DifferentiateFormula: the derivative texts, tidied and not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/math/formula.h"

namespace {

struct DerivativeCase {
  const char* formula;
  int tidy;
  const char* derivative;
};

TEST(DifferentiateFormula, Texts) {
  const std::vector<DerivativeCase> cases = {
      {"x^2", 1, "2*x"},
      {"x^2", 0, "2*x^1*1"},
      {"sin(x)", 1, "cos(x)"},
      {"-sin(x)", 1, "-cos(x)"},
      {"cos(x)", 1, "-sin(x)"},
      {"x*x", 1, "x+x"},
      {"1/x", 1, "-1/x^2"},
      {"x/2", 1, "1/2"},
      {"e^x", 1, "e^x"},
      {"2^x", 1, "2^x*ln(2)"},
      {"3", 1, "0"},
      {"-x", 1, "-1"},
      {"+x", 1, "1"},
      {"y", 1, "dy/dx"},
      {"sech(x)", 1, "-sech(x)*tanh(x)"},
      {"acosh(x)", 1, "1/sqrt(x^2-1)"},
      {"x^pi", 1, "pi*x^2.141593"},
      {"x%3", 1, ""},
      {"x^(2*3)", 0, "(((2*3))*x^(((2*3))-1)*1+x^((2*3))*ln(x)*2*0)"},
      {"X ^ 2", 1, "2*x"},
      {"tan(x)", 1, "sec(x)^2"},
      {"sqrt(x)", 1, "1/(2*sqrt(x))"},
      {"ln(x)", 1, "1/x"},
      {"log10(x)", 1, "1/(x*log(10))"},
      {"abs(x)", 1, "x/abs(x)"},
      {"sign(x)", 1, "0"},
      {"sin(2*x)", 1, "2*cos(2*x)"},
      // cot and coth: the minus goes on the argument's derivative, as in cosec and sech.
      {"cot(x)", 0, "(-1)*cosec(x)^2"},
      {"cot(x)", 1, "-1*cosec(x)^2"},
      {"coth(x)", 1, "-1*cosech(x)^2"},
      // acosech falls on both sides of 0: the slope divides by |a|.
      {"acosech(x)", 1, "-1/(abs(x)*sqrt(1+x^2))"},
      // A -1 before a power keeps its 1: -1*e^(-x) is not -e^(-x) = (-e)^(-x).
      {"e^(-x)", 1, "-1*e^(-x)"},
      {"e^(-x^2)", 1, "2*(-x)*-1*e^(-x^2)"},
      {"x*e^(-x)", 1, "x*-1*e^(-x)+(e^(-x))"},
      {"-tan(x)", 1, "-1*sec(x)^2"},
      // Constant exponents without a number in their text, constants to constant powers, and
      // calls of constants have the zero slope they should.
      {"x^(2+3)", 1, "(2+3)*x^((2+3)-1)"},
      {"x^sign(x)", 1, "sign(x)*x^(sign(x)-1)"},
      {"(-2)^3", 1, "0"},
      {"asec(sign(x))", 1, "0"},
      {"-sign(x)", 1, "0"},
      {"x-sign(x)+2", 1, "1"},
  };
  for (const DerivativeCase& c : cases)
    EXPECT_EQ(DifferentiateFormula(c.formula, c.tidy), c.derivative) << c.formula;
}

TEST(DifferentiateFormula, SecondDerivativeOfTheTidiedFirst) {
  const std::string first = DifferentiateFormula("x^3", 1);
  EXPECT_EQ(first, "3*x^2");
  EXPECT_EQ(DifferentiateFormula(first, 1), "3*2*x");
}

TEST(DifferentiateFormula, GeneralPowerRuleNeedsLnOfTheBase) {
  double value = 0.0;
  const std::string d = DifferentiateFormula("x^(2*3)", 1);
  EXPECT_EQ(EvaluateFormula("(((2*3))*0^(((2*3))-1)*1+0^((2*3))*ln(0)*2*0)", value),
            kFormulaInvalidArgument);
  std::string atZero = d;
  for (std::size_t p; (p = atZero.find('x')) != std::string::npos;) atZero.replace(p, 1, "0");
  EXPECT_EQ(EvaluateFormula(atZero, value), kFormulaInvalidArgument) << d;
  // The editor folds the exponent first, and x^6 takes the power rule.
  EXPECT_EQ(DifferentiateFormula(NormaliseFormula("x^(2*3)", 1), 1), "6*x^5");
}

// Piecewise constant parts: the derivatives evaluate to the slope on each side.
TEST(DifferentiateFormula, PiecewiseConstantParts) {
  struct Value {
    const char* formula;
    const char* x;
    double first;
    double second;
  };
  const std::vector<Value> cases = {
      {"x^sign(x)", "2", 1.0, 0.0},
      {"x^sign(x)", "(-2)", -0.25, -0.25},
      {"asec(sign(x))*x", "(-2)", 3.141592653589793, 0.0},
      {"asin(-sign(-x))+x^2", "3", 6.0, 2.0},
      {"x*abs(x)", "(-2)", 4.0, -2.0},
  };
  for (const Value& c : cases) {
    const std::string d1 = DifferentiateFormula(NormaliseFormula(c.formula, 1), 1);
    const std::string d2 = DifferentiateFormula(d1, 1);
    for (auto [text, want] : {std::pair{d1, c.first}, std::pair{d2, c.second}}) {
      for (std::size_t p; (p = text.find('x')) != std::string::npos;) text.replace(p, 1, c.x);
      double value = 0.0;
      ASSERT_EQ(EvaluateFormula(text, value), kFormulaOk) << c.formula << ": " << text;
      EXPECT_NEAR(value, want, 1e-9) << c.formula << ": " << text;
    }
  }
}

}  // namespace
