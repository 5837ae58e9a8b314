// EvaluateFormula: the numeric value of a formula without symbols, read once and evaluated.
#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"

int EvaluateFormula(const std::string& text, double& value) {
  const CompiledFormula formula(text, CompiledFormula::Variable::None);
  return formula.Evaluate(0.0, value);
}
