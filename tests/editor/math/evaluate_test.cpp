// EvaluateFormula: values, the language's precedence and sign rules, and every failure code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/math/formula.h"
#include "tests/editor/math/formula_corpus.h"

namespace {

// The value as FormatNumber prints it, or the failure's ErrorText.
std::string Evaluated(const std::string& formula) {
  double value = 0.0;
  const int code = EvaluateFormula(formula, value);
  return code == kFormulaOk ? FormatNumber(value) : ErrorText(code);
}

TEST(EvaluateFormula, PrecedenceSignsAndNumbers) {
  for (const FormulaCase& c : kLanguageCases)
    EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
}

TEST(EvaluateFormula, Functions) {
  for (const FormulaCase& c : kFunctionCases)
    EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
}

TEST(EvaluateFormula, Failures) {
  for (const FormulaCase& c : kFailureCases) EXPECT_EQ(Evaluated(c.formula), c.result) << c.formula;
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
  ASSERT_EQ(EvaluateFormula("30000*sin(2*pi*2500.00000000000000000000000000000000/10000)", value),
            kFormulaOk);
  EXPECT_DOUBLE_EQ(value, 30000.0);
  ASSERT_EQ(EvaluateFormula("10*0.10000000000000000555111512312578", value), kFormulaOk);
  EXPECT_DOUBLE_EQ(value, 1.0);
}

}  // namespace
