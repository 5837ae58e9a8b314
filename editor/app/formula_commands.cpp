#include "editor/app/formula_commands.h"

#include <string>

#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"

int RunFormulaCommand(const CommandLine& command, std::ostream& out) {
  int code = kFormulaOk;
  std::string text;
  std::string detail;  // what the failure's word is and where it stands, when the engine says
  switch (command.action) {
    case CommandLine::Action::Evaluate: {
      // EvaluateFormula, with the failure kept for its description.
      const CompiledFormula formula(command.formula, CompiledFormula::Variable::None);
      double value = 0.0;
      FormulaFailure failure;
      code = formula.Evaluate(0.0, value, failure);
      if (code == kFormulaOk)
        text = FormatNumber(value);
      else
        detail = formula.Describe(failure);
      break;
    }
    case CommandLine::Action::Normalise: text = NormaliseFormula(command.formula, 1, code); break;
    case CommandLine::Action::Derive: text = DifferentiateFormula(command.formula, 1, code); break;
    default: return 2;
  }
  if (code == kFormulaOk) {
    out << text << '\n';
    return 0;
  }
  // The engine's error text leads, so a script that matches it still does.
  out << ErrorText(code);
  if (!detail.empty() && detail != ErrorText(code)) out << ": " << detail;
  out << '\n';
  return 1;
}
