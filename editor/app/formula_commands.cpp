#include "editor/app/formula_commands.h"

#include <string>

#include "editor/math/formula.h"

int RunFormulaCommand(const CommandLine& command, std::ostream& out) {
  int code = kFormulaOk;
  std::string text;
  switch (command.action) {
    case CommandLine::Action::Evaluate: {
      double value = 0.0;
      code = EvaluateFormula(command.formula, value);
      text = FormatNumber(value);
      break;
    }
    case CommandLine::Action::Normalise: text = NormaliseFormula(command.formula, 1, code); break;
    case CommandLine::Action::Derive: text = DifferentiateFormula(command.formula, 1, code); break;
    default: return 2;
  }
  out << (code == kFormulaOk ? text : ErrorText(code)) << '\n';
  return code == kFormulaOk ? 0 : 1;
}
