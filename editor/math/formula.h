// formula.h - Plotwick's formula engine: numeric evaluation, constant folding, tidying and
// symbolic differentiation of formulas in the variable x.
//
// Formulas are plain ASCII text. Before anything else, space characters are removed, letters are
// lower-cased and runs of signs are collapsed (NormaliseSigns). Operators, lowest group first:
// "+ -", "* /", "^ %"; all bind to the left (2^3^2 is 64). A sign belongs to the leaf after it,
// so -x^2 is (-x)^2. Functions: sin cos tan sec cosec cot sinh cosh tanh sech cosech coth asin
// acos atan asec acosec acot asinh acosh atanh asech acosech acoth sqrt log10 log ln sign abs;
// constants e and pi. Numbers carry no exponent part.
//
// Failures are negative codes (FormulaCode); ErrorText gives the message a caller shows.
// CompiledFormula (formula_compiled.h) reads a formula in x once for many evaluations.
// The engine keeps no state between calls and may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum FormulaCode : int {
  kFormulaOk = 0,
  kFormulaInvalidArgument = -1,  // outside a function's domain, 1/0 inside a function, (-8)^0.5
  kFormulaDivideByZero = -2,     // x/0, x%0
  kFormulaNotNumeric = -3,       // a symbol (such as x) or unreadable text where a number is needed
  kFormulaNestingTooDeep = -4,   // more than kMaxFormulaNesting levels of operators and calls
  kFormulaTooLong = -5,          // text, or a text the engine would make, over its length limit
};

// Longest formula text accepted, and longest text returned by NormaliseFormula and
// DifferentiateFormula: whatever the engine returns it also accepts again.
inline constexpr std::size_t kMaxFormulaLength = 65536;
// Deepest nesting of operators, parentheses and function calls, counted together along one path
// of the parsed formula. Guards the stack against hostile input.
inline constexpr int kMaxFormulaNesting = 1000;

// Numeric value of a formula without symbols. On kFormulaOk `value` is set; on a failure it is
// left unchanged.
int EvaluateFormula(const std::string& text, double& value);

// Folds the constant parts of a formula: a formula without symbols becomes its number
// (FormatNumber), otherwise every operation becomes "(" left op right ")" with constant parts
// written as six-decimal numbers, e.g. "x+1/3" -> "(x+0.333333)". A constant whose six-decimal
// text would be off by more than a part in 100000 keeps its text ("x*(1/3000000)" does not
// become "x*0"). tidyFlag 1 applies TidyFormula.
// On a failure: the text of the failing leaf (ErrorText) when the whole formula is that leaf,
// otherwise the empty text, or ErrorText for the length and nesting limits; `code` tells which.
// A call whose argument fails (sin(1/0), sin(x+1/0)) fails as well.
std::string NormaliseFormula(const std::string& text, int tidyFlag);
std::string NormaliseFormula(const std::string& text, int tidyFlag, int& code);

// Derivative of a formula with respect to x, as formula text; tidyFlag 1 applies TidyFormula.
// Another symbol y differentiates to the text "dy/dx", which evaluates as not numeric.
// The only failures are the length and nesting limits; the text returned then is ErrorText.
std::string DifferentiateFormula(const std::string& text, int tidyFlag);
std::string DifferentiateFormula(const std::string& text, int tidyFlag, int& code);

// Collapses runs of "+" and "-" in place: "--" after an operator, "(" or at the start vanishes,
// elsewhere it becomes "+"; "+-" and "-+" become "-"; "++" becomes "+".
void NormaliseSigns(std::string& text);

// Removes what a derivative or a folding leaves behind without changing the value: doubled and
// redundant parentheses, factors and powers of 1. Repeats until nothing changes. Where the
// evaluator reads text leniently, the text keeps what its value needs: a group followed directly
// by more of its operand ("(4)4" is 4), a factor 1 without an operand beside it, parentheses
// after a function name in any case or spacing, and all of a text with a stray parenthesis.
void TidyFormula(std::string& text);

// "%f" without trailing zeros and point: 2.5 -> "2.5", 3 -> "3", 0.0000001 -> "0", -0.0 -> "-0".
// Infinities print as "inf" and "-inf", NaN as "nan": none of them is numeric text, so a formula
// that carries one evaluates as kFormulaNotNumeric instead of as a made-up number.
std::string FormatNumber(double value);

// True for an optional sign followed by "e", "pi", or nothing but digits and points (or nothing).
bool IsNumericText(std::string_view text);

// "Invalid argument", "Divide by zero", "Not numeric", "Nesting too deep", "Formula too long",
// "" for kFormulaOk, and "Unknow error" for any other code.
std::string ErrorText(int code);
