// The evaluator that reads the text at every step: split, recurse, compute. EvaluateFormula and
// CompiledFormula must agree with it; tests and benchmarks compare against it.
#include "editor/math/formula_reference.h"

#include "editor/math/formula.h"
#include "editor/math/formula_syntax.h"

using namespace formula_detail;

namespace {

int Evaluate(std::string_view text, double& value, Nesting& nesting);

int EvaluateLeaf(std::string_view text, double& value, Nesting& nesting) {
  const Leaf leaf = AnalyseLeaf(text);
  if (leaf.function < 0) {
    if (!IsNumericText(text)) return kFormulaNotNumeric;
    value = TextValue(text);
    return kFormulaOk;
  }
  double argument = 0.0;
  if (int code = Evaluate(leaf.argument, argument, nesting)) return code;
  double result = 0.0;
  if (int code = ApplyFunction(leaf.function, argument, result)) return code;
  value = leaf.sign * result;
  return kFormulaOk;
}

// Left operand first, then the right one; the first failure ends the evaluation.
int Evaluate(std::string_view text, double& value, Nesting& nesting) {
  const NestingGuard guard(nesting);
  if (guard.TooDeep()) return kFormulaNestingTooDeep;
  const std::size_t split = FindSplit(text);
  if (split == kNoSplit) return EvaluateLeaf(text, value, nesting);
  double left = 0.0;
  double right = 0.0;
  if (int code = Evaluate(text.substr(0, split), left, nesting)) return code;
  if (int code = Evaluate(text.substr(split + 1), right, nesting)) return code;
  return ApplyOperator(text[split], left, right, value);
}

}  // namespace

int EvaluateFormulaText(const std::string& text, double& value) {
  if (text.size() > kMaxFormulaLength) return kFormulaTooLong;
  const std::string prepared = PrepareFormula(text);
  Nesting nesting;
  double result = 0.0;
  const int code = Evaluate(prepared, result, nesting);
  if (code == kFormulaOk) value = result;
  return code;
}
