// formula_compiled.h - a formula read once and then evaluated for many values of x.
//
// The draw evaluates the same formula at thousands of sample times. CompiledFormula parses the
// text once, computes its constant parts once and keeps a short list of steps, so a sample costs
// a few arithmetic steps and the calls themselves: no text, no allocation, no parsing.
//
// It reads the language exactly as EvaluateFormula does (formula.h), with every lower-case x of
// the text as given standing for the time. For x >= 0 the value is the same double, and a
// failure the same code at the same place, as writing x into the text with 32 decimals
// (TimeText) and evaluating that. That includes the odd readings of such a text: "2x" is the
// number 2 followed by the digits of x (20.5 at x = 0.5), a time below 1e-14 counts only to 32
// decimals, and an infinite or undefined time is not numeric. For a negative time the text would
// read "3-x^2" as "3--1^2", i.e. 3+1; here x is a value, so 3-x^2 at x = -1 is 2.
// An upper-case X is not the time; it is not numeric, as in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/math/formula.h"

// Where and why an evaluation failed, for a message that names the part of the formula.
struct FormulaFailure {
  int code = kFormulaOk;
  std::size_t position = 0;    // first character of the failing part in the text as given
  std::size_t length = 0;      // its length there (0 for the length limit)
  bool dependsOnTime = false;  // false when this part fails whatever x is (an unknown name, 1/0)
  double argument = 0.0;       // what the failing call, divisor or exponent got
  double base = 0.0;           // the base of a failing power
};

class CompiledFormula {
 public:
  // With Variable::None every x is an ordinary name, as in EvaluateFormula.
  enum class Variable { None, Time };

  explicit CompiledFormula(std::string_view text, Variable variable = Variable::Time);

  // The value at time x; on a failure `value` is left unchanged. Thread-safe, allocates nothing
  // (except for the rare numbers with x among their digits, the first time they grow).
  int Evaluate(double x, double& value) const { return Run(x, value, nullptr); }
  // The same, filling `failure` when the evaluation fails.
  int Evaluate(double x, double& value, FormulaFailure& failure) const {
    return Run(x, value, &failure);
  }

  // What went wrong, naming the word and its place in the text: for example
  // "\"y\" at character 3 is not a number, a constant or x".
  std::string Describe(const FormulaFailure& failure) const;

  enum class Op : std::uint8_t;
  struct Step {
    Op op;
    std::int32_t detail;  // function index, or index into numbers with x or known failures
    std::uint32_t site;   // index into sites_: the part of the text that can fail here
    double constant;      // the constant operand, or the sign of a call or of x
  };

 private:
  struct Site {
    std::uint32_t position;
    std::uint32_t length;
  };
  friend class FormulaCompiler;

  int Run(double x, double& value, FormulaFailure* failure) const;
  int DigitsWithTimeValue(const Step& step, double x, double& value) const;
  void Fail(const Step& step, int code, double argument, double base,
            FormulaFailure* failure) const;

  std::string text_;  // as given, for messages
  Variable variable_;
  std::vector<Step> steps_;
  std::vector<Site> sites_;
  // Atoms such as "2x5": their characters after the sign, with '\0' where x stands.
  std::vector<std::string> digitsWithTime_;
  // Parts that fail whatever x is (1/0, an unknown name), found while reading.
  std::vector<FormulaFailure> knownFailures_;
};

// x as the draw writes it into a formula: fixed point with 32 decimals and "." as the point,
// "%.32f" in the C locale. `buffer` needs kTimeTextCapacity characters; returns the length.
inline constexpr std::size_t kTimeTextCapacity = 400;  // the largest double takes 342
std::size_t WriteTimeText(double x, char* buffer);
std::string TimeText(double x);
// The formula with every lower-case x replaced by TimeText(x): the text the draw once evaluated
// for every sample, and what the compiled form is checked against.
std::string SubstituteTime(std::string_view formula, double x);

// The text is ending in an operator ("2*x+"): the missing operand reads as 0, which is seldom
// what was meant. Returns the operator's position in `text`, or std::string_view::npos.
std::size_t TrailingOperator(std::string_view text);

// The 1-based number of the character at byte `position` of the UTF-8 `text`, as a person counts.
std::size_t CharacterNumber(std::string_view text, std::size_t position);
