// NormaliseFormula: constant folding, tidying, and what a failure leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/math/formula.h"

namespace {

struct Case {
  const char* formula;
  int tidy;
  const char* text;
  int code;
};

TEST(NormaliseFormula, FoldsConstantsAndTidies) {
  const std::vector<Case> cases = {
      {"x*(2+3)", 1, "x*5", kFormulaOk},
      {"x*(2+3)", 0, "(x*5)", kFormulaOk},
      {"2*3", 1, "6", kFormulaOk},
      {"2*3", 0, "6", kFormulaOk},
      {"x+1/3", 0, "(x+0.333333)", kFormulaOk},
      {"X + 1", 0, "(x+1)", kFormulaOk},
      {"5.50", 0, "5.5", kFormulaOk},  // a whole constant formula is its number
      {"pi", 0, "3.141593", kFormulaOk},
      {"x^pi", 1, "x^pi", kFormulaOk},  // a constant leaf keeps its text
      {"2*pi*x", 0, "(6.283185*x)", kFormulaOk},
      {"30000*sin(2*pi*x/10000)", 1, "30000*sin((6.283185*x)/10000)", kFormulaOk},
      {"sin(x+1)", 0, "sin((x+1))", kFormulaOk},
      {"sin(x+1)", 1, "sin(x+1)", kFormulaOk},
      {"-sin(x)*2", 0, "(-sin(x)*2)", kFormulaOk},
      {"-(x+1)^2", 1, "-(x+1)^2", kFormulaOk},
      {"-(x)", 0, "-x", kFormulaOk},
      {"x*sqrt(4)", 1, "x*2", kFormulaOk},
      {"x+0^-1", 0, "(x+inf)", kFormulaOk},  // an infinite constant stays visible as "inf"
      // Constants that six decimals would turn into another number keep their text.
      {"x*(1/3000000)", 1, "x*(1/3000000)", kFormulaOk},
      {"x*(e^7)^-2", 0, "(x*((e^7)^-2))", kFormulaOk},
      {"x*sin(0.0000001)", 1, "x*sin(0.0000001)", kFormulaOk},
      {"x-tan(pi*7)", 1, "x-tan(pi*7)", kFormulaOk},
      {"x-(pi*7-22)", 1, "x-(pi*7-22)", kFormulaOk},
  };
  for (const Case& c : cases) {
    int code = -99;
    EXPECT_EQ(NormaliseFormula(c.formula, c.tidy, code), c.text) << c.formula;
    EXPECT_EQ(code, c.code) << c.formula;
    EXPECT_EQ(NormaliseFormula(c.formula, c.tidy), c.text) << c.formula;
  }
}

TEST(NormaliseFormula, Failures) {
  const std::vector<Case> cases = {
      // A failing leaf that is the whole formula leaves its message, any other failure nothing.
      {"sqrt(-1)", 1, "Invalid argument", kFormulaInvalidArgument},
      {"1/0", 1, "", kFormulaDivideByZero},
      {"x+1/0", 1, "", kFormulaDivideByZero},
      {"x*sqrt(-1)", 1, "", kFormulaInvalidArgument},
      {"x%0", 0, "(x%0)", kFormulaOk},  // not constant, so not folded and not checked
      // A call whose argument cannot be folded fails too (no "sin()" or "sin(Invalid argument)").
      {"sin(sqrt(-1))", 1, "Invalid argument", kFormulaInvalidArgument},
      {"sin(x+1/0)", 1, "Divide by zero", kFormulaDivideByZero},
      {"x*sin(1/0)", 1, "", kFormulaDivideByZero},
  };
  for (const Case& c : cases) {
    int code = -99;
    EXPECT_EQ(NormaliseFormula(c.formula, c.tidy, code), c.text) << c.formula;
    EXPECT_EQ(code, c.code) << c.formula;
  }
}

TEST(NormaliseFormula, FoldedFormulaKeepsTheValue) {
  for (const char* formula :
       {"x*(2+3)-sin(pi/6)*x^2", "x/7+1/7", "-(x+2*3)^2/(1+1)", "e^(-x/(2*5))*cos(2*pi*x)"}) {
    const std::string folded = NormaliseFormula(formula, 1);
    for (const char* x : {"0.5", "1.75", "3"}) {
      std::string a = formula, b = folded;
      for (std::string* s : {&a, &b}) {
        for (std::size_t p; (p = s->find('x')) != std::string::npos;) s->replace(p, 1, x);
      }
      double va = 0, vb = 0;
      ASSERT_EQ(EvaluateFormula(a, va), kFormulaOk) << a;
      ASSERT_EQ(EvaluateFormula(b, vb), kFormulaOk) << b;
      EXPECT_NEAR(va, vb, 1e-5 * std::max(1.0, std::abs(va))) << formula << " -> " << folded;
    }
  }
}

}  // namespace
