// The formula engine, differentially: whatever text comes in, evaluating, folding, tidying and
// differentiating return, and the texts they make keep the value of the text they came from.
//
//  - Every evaluator the engine has must give the same code and value for the same text: the
//    compiled form (EvaluateFormula) and the text path it replaced (EvaluateFormulaText); and a
//    formula compiled with x as the time gives at every time what the text with that time
//    written in gives.
//  - A tidied text has the value of the original wherever the original has one; that holds for
//    the input itself, for its folded text and for its derivative (tidying is what the tidy flag
//    adds to NormaliseFormula and DifferentiateFormula).
//  - A folded text has the value of the original wherever the original has one, when folding
//    is exact: for formulas whose constants are whole numbers (no "/", "^", ".", constants or
//    functions other than abs and sign), every folded constant is written out exactly.
//    Elsewhere folding rounds constants to six decimals on purpose.
// Values are compared at a few sample times, substituted for x the way the editor's draw does.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"
#include "editor/math/formula_reference.h"

namespace {

// Every way of evaluating a text. All of them must agree on every input; another evaluator
// joins this list.
struct Evaluator {
  const char* name;
  int (*evaluate)(const std::string& text, double& value);
};
const Evaluator kEvaluators[] = {
    {"EvaluateFormula",
     [](const std::string& text, double& value) { return EvaluateFormula(text, value); }},
    {"EvaluateFormulaText",
     [](const std::string& text, double& value) { return EvaluateFormulaText(text, value); }},
};

// The sample times of the checks, substituted for x as the editor's draw does.
const double kTimes[] = {0.0, 1.5, 250.0};

struct Outcome {
  int code = kFormulaOk;
  double value = 0.0;
};

bool Same(const Outcome& a, const Outcome& b) {
  if (a.code != b.code) return false;
  if (a.code != kFormulaOk) return true;
  if (std::isnan(a.value) && std::isnan(b.value)) return true;
  return a.value == b.value;  // -0 and 0 are the same value
}

// The text as a C string literal would write it, so any byte shows.
std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

[[noreturn]] void Fail(const char* what, const std::string& original, const std::string& made,
                       double t, const Outcome& a, const Outcome& b) {
  std::fprintf(
      stderr, "%s\n  original: \"%s\"\n  made:     \"%s\"\n  at x = %g: %d %.17g versus %d %.17g\n",
      what, Shown(original).c_str(), Shown(made).c_str(), t, a.code, a.value, b.code, b.value);
  std::abort();
}

Outcome Evaluate(const std::string& text) {
  Outcome first;
  first.code = kEvaluators[0].evaluate(text, first.value);
  for (const Evaluator& other : kEvaluators) {
    Outcome outcome;
    outcome.code = other.evaluate(text, outcome.value);
    if (!Same(first, outcome)) Fail(other.name, text, text, 0, first, outcome);
  }
  return first;
}

// `made` must evaluate as `original` at every sample time where the original has a value.
// Infinities count as no value: the engine writes them out as "inf", which is not a number.
void ExpectSameValue(const char* what, const std::string& original, const std::string& made) {
  for (const double t : kTimes) {
    const Outcome before = Evaluate(SubstituteTime(original, t));
    if (before.code != kFormulaOk || !std::isfinite(before.value)) continue;
    const Outcome after = Evaluate(SubstituteTime(made, t));
    if (!Same(before, after)) Fail(what, original, made, t, before, after);
  }
}

void ExpectTidyKeepsValue(const std::string& text) {
  std::string tidied = text;
  TidyFormula(tidied);
  ExpectSameValue("TidyFormula changed the value", text, tidied);
}

// Formulas in which every constant part is a whole number.
bool FoldsExactly(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    if (rest.starts_with("abs(")) {
      rest.remove_prefix(4);
    } else if (rest.starts_with("sign(")) {
      rest.remove_prefix(5);
    } else if (std::strchr("0123456789x+-*%() ", rest.front()) != nullptr) {
      rest.remove_prefix(1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer texts find nothing new and slow the search down.
  if (size > 2048) return 0;
  const std::string formula(reinterpret_cast<const char*>(data), size);

  const CompiledFormula compiled(formula);
  for (const double t : kTimes) {
    const std::string atTime = SubstituteTime(formula, t);
    const Outcome written = Evaluate(atTime);
    Outcome direct;
    direct.code = compiled.Evaluate(t, direct.value);
    if (!Same(written, direct))
      Fail("CompiledFormula with x as the time", formula, atTime, t, written, direct);
  }
  ExpectTidyKeepsValue(formula);

  int code = kFormulaOk;
  const std::string folded = NormaliseFormula(formula, 0, code);
  if (code == kFormulaOk) {
    const std::string tidied = NormaliseFormula(formula, 1, code);
    if (code == kFormulaOk) {
      ExpectSameValue("tidying the folded text changed its value", folded, tidied);
      if (FoldsExactly(formula) && tidied.find("inf") == std::string::npos &&
          tidied.find("nan") == std::string::npos) {
        ExpectSameValue("NormaliseFormula changed the value", formula, tidied);
      }
    }
  }

  const std::string derivative = DifferentiateFormula(formula, 0, code);
  if (code == kFormulaOk) {
    if (derivative.size() > kMaxFormulaLength) std::abort();
    const std::string tidiedDerivative = DifferentiateFormula(formula, 1, code);
    if (code == kFormulaOk) {
      ExpectSameValue("tidying the derivative changed its value", derivative, tidiedDerivative);
      DifferentiateFormula(tidiedDerivative, 1, code);  // the draw's second derivative
    }
  }
  return 0;
}
