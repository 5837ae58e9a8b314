// formula_reference.h - the formula evaluator that parses the text again at every evaluation, as
// the editor's draw once did for every sample. Kept as the reference that the compiled form is
// checked and measured against; the program itself uses EvaluateFormula and CompiledFormula.
#pragma once

#include <string>

// Same contract as EvaluateFormula.
int EvaluateFormulaText(const std::string& text, double& value);
