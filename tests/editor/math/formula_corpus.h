// Formulas shared by the engine's tests: the language's cases with their values, the formulas
// whose derivatives are checked, and generators of random formulas.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/math/formula.h"

struct FormulaCase {
  const char* formula;
  const char* result;  // FormatNumber of the value, or the ErrorText
};

// Precedence, signs and numbers.
inline const std::vector<FormulaCase> kLanguageCases = {
    {"2^3^2", "64"},  // every group binds to the left, the power too
    {"-2^2", "4"},    // the sign belongs to the leaf
    {"2*-3", "-6"},
    {"2^-1", "0.5"},
    {"-3-2", "-5"},
    {"1+2*3", "7"},
    {"2*3^2", "18"},
    {"8/4/2", "1"},
    {"7%4*2", "6"},
    {"-7%4", "-3"},    // remainder with the sign of the left operand
    {"7.9%2.5", "1"},  // operands truncated first
    {"-4%2", "0"},     // an integer remainder has no negative zero
    {"(-8)^3", "-512"},
    {"SIN ( PI / 2 )", "1"},
    {"-pi", "-3.141593"},
    {"+e", "2.718282"},
    {"2*", "0"},  // an empty operand counts as 0
    {"", "0"},
    {"1.2.3", "1.2"},  // the longest valid leading number
    {".5", "0.5"},
    {"sin(1)2", "0.841471"},  // text after a call is ignored
    {"0^-1", "inf"},
    {"--2", "2"},
    {"3--2", "5"},
    {"3-+1", "2"},  // "-+" and "++" read as one sign
    {"3-+-1", "4"},
    {"2*++3", "6"},
    {"-+-2", "2"},
    {"2%--3", "2"},
    {"(((2)))", "2"},
    {"-(2+3)", "-5"},
    {"-sqrt(4)", "-2"},
};

inline const std::vector<FormulaCase> kFunctionCases = {
    {"sin(pi/6)", "0.5"},
    {"cos(pi)", "-1"},
    {"tan(pi/4)", "1"},
    {"sec(0)", "1"},
    {"cosec(pi/2)", "1"},
    {"cot(pi/4)", "1"},
    {"sinh(1)", "1.175201"},
    {"cosh(1)", "1.543081"},
    {"tanh(1)", "0.761594"},
    {"sech(1)", "0.648054"},
    {"cosech(1)", "0.850918"},
    {"coth(1)", "1.313035"},
    {"asin(0.5)", "0.523599"},
    {"acos(0.5)", "1.047198"},
    {"atan(1)", "0.785398"},
    {"asec(2)", "1.047198"},
    {"acosec(2)", "0.523599"},
    {"acot(1)", "0.785398"},
    {"asinh(1+1)", "1.443635"},
    {"acosh(2)", "1.316958"},
    {"atanh(0.5)", "0.549306"},
    {"asech(0.5)", "1.316958"},
    {"acosech(2)", "0.481212"},
    {"acosech(-2)", "-0.481212"},
    {"acoth(2)", "0.549306"},
    {"sqrt(4)", "2"},
    {"log10(100)", "2"},
    {"log(e)", "1"},
    {"ln(e)", "1"},
    {"sign(0)", "1"},
    {"sign(-3)", "-1"},
    {"abs(-2.5)", "2.5"},
    {"-abs(-2.5)", "-2.5"},
    {"sin(cos(0)*pi/2)", "1"},
};

inline const std::vector<FormulaCase> kFailureCases = {
    {"7%0", "Divide by zero"},
    {"7%0.5", "Divide by zero"},  // the divisor truncates to 0
    {"1/0", "Divide by zero"},
    {"1/-0", "Divide by zero"},
    {"(-8)^(1/3)", "Invalid argument"},
    {"sqrt(0)", "Invalid argument"},
    {"sqrt(-1)", "Invalid argument"},
    {"log(0)", "Invalid argument"},
    {"ln(-1)", "Invalid argument"},
    {"log10(0)", "Invalid argument"},
    {"asin(1.5)", "Invalid argument"},
    {"acos(-2)", "Invalid argument"},
    {"asec(0.5)", "Invalid argument"},
    {"acosec(0)", "Invalid argument"},
    {"acot(0)", "Invalid argument"},
    {"cot(0)", "Invalid argument"},
    {"cosec(0)", "Invalid argument"},
    {"cosech(0)", "Invalid argument"},
    {"coth(0)", "Invalid argument"},
    {"acosh(1)", "Invalid argument"},  // square root of 0 inside
    {"asech(1)", "Invalid argument"},
    {"asech(0)", "Divide by zero"},
    {"atanh(1)", "Divide by zero"},
    {"atanh(-1)", "Invalid argument"},  // logarithm of 0
    {"acoth(1)", "Divide by zero"},
    {"acoth(0.5)", "Invalid argument"},
    {"acosech(0)", "Divide by zero"},
    {"x+1", "Not numeric"},
    {"2x", "Not numeric"},
    {"1e5", "Not numeric"},  // no exponent notation
    {"sin(x)", "Not numeric"},
    {"foo(1)", "Not numeric"},
    {"1/0+x", "Divide by zero"},  // the left operand fails first
    {"x+1/0", "Not numeric"},
};

// Every function, operator and sign form, as formulas of x.
inline const std::vector<std::string> kDerivativeFormulas = {
    // every function of x, and of an inner expression (chain rule), with and without a sign
    "sin(x)",
    "cos(x)",
    "tan(x)",
    "sec(x)",
    "cosec(x)",
    "cot(x)",
    "sinh(x)",
    "cosh(x)",
    "tanh(x)",
    "sech(x)",
    "cosech(x)",
    "coth(x)",
    "asin(x/4)",
    "acos(x/4)",
    "atan(x)",
    "asec(x)",
    "acosec(x)",
    "acot(x)",
    "asinh(x)",
    "acosh(x)",
    "atanh(x/4)",
    "asech(x/4)",
    "acosech(x)",
    "acoth(x)",
    "sqrt(x)",
    "log10(x)",
    "log(x)",
    "ln(x)",
    "sign(x)",
    "abs(x)",
    "(x)",
    "sin(2*x-1)",
    "cos(x^2/3)",
    "tan(x/3)",
    "sec(x/2)",
    "cosec(x/2+1)",
    "cot(x/2+2)",
    "sinh(x/2)",
    "cosh(x^2/4)",
    "tanh(2*x)",
    "sech(x-1)",
    "cosech(x+3)",
    "coth(x/2+3)",
    "asin(x/5+0.1)",
    "acos(x^2/20)",
    "atan(x^2)",
    "asec(x^2+1)",
    "acosec(x-5)",
    "acot(x+5)",
    "asinh(x^2)",
    "acosh(x^2+1.5)",
    "atanh(x/5)",
    "asech(x^2/20+0.1)",
    "acosech(x-5)",
    "acosech(-x)",
    "acoth(x+5)",
    "sqrt(x^2+1)",
    "log10(x^2+1)",
    "log(x+3)",
    "ln(x^2+2)",
    "abs(x-1)",
    "abs(sin(x))",
    "-sin(x)",
    "-cos(x)",
    "-tan(x)",
    "-sec(x)",
    "-cosec(x)",
    "-cot(x)",
    "-tanh(x)",
    "-coth(x)",
    "-cosech(x)",
    "-sech(x)",
    "-sqrt(x)",
    "-asin(x/4)",
    "-acosech(x)",
    "-(x^2)",
    "-(x+1)^2",
    // operators, powers and where the sign of a leaf meets a power
    "x^2",
    "x^3",
    "x^0.5",
    "x^-2",
    "x^pi",
    "x^e",
    "x^0",
    "x^1",
    "-x^2",
    "-x^3",
    "3-x^2",
    "2*-x^2",
    "(-x)^3",
    "2^x",
    "e^x",
    "pi^x",
    "0.5^x",
    "e^-x",
    "e^(-x)",
    "e^(-x^2)",
    "x*e^(-x)",
    "-e^x",
    "2^-x",
    "x^x",
    "(x^2+1)^x",
    "x^(1/3)",
    "x^(2*3)",
    "x^(2+3)",
    "x^(-2)",
    "x^(3-1)",
    "x^sign(x)",
    "(x+1)^(2*x)",
    "sin(x)^2",
    "cos(x)^3",
    "-sin(x)^2",
    "tan(x)^-1",
    "e^sin(x)",
    "1/x",
    "1/x^2",
    "x/2",
    "2/(x^2+1)",
    "(x+1)/(x-1)",
    "sin(x)/x",
    "x*x",
    "x*x*x",
    "x*sin(x)",
    "sin(x)*cos(x)",
    "x^2*e^x",
    "x-1/x",
    "-1/x",
    "x*-1",
    "-x*-x",
    "10*x^3+8*x^2+5*x+11",
    "30000*sin(2*pi*x/10000)",
    "30000*sin(2*pi*x/3)",
    "-(-x)",
    "-(-x)^2",
    "x--x",
    "x-+x",
    "2*(-(x^2))",
    "(-2)^3*x",
    "x*(-2)^2",
    "x+(-1)^2",
    "e^2*x",
    "-e^2*x",
    "x*2^-1*x",
    "x^2^2",
    "x^0*sin(x)",
    "sin(x)^0",
    "x^-1*x",
    "x/-1*x",
    "2^x^2",
    "(2^x)^2",
    "sin(x)^-1*cos(x)",
};

// x in parentheses, so a negative value stays one leaf ("3-x^2" must not read as "3--1.5^2").
inline std::string Substitute(const std::string& formula, double x) {
  char number[80];
  std::snprintf(number, sizeof number, "(%.32f)", x);
  std::string out;
  for (char c : formula) {
    if (c == 'x') {
      out += number;
    } else {
      out += c;
    }
  }
  return out;
}

inline bool ValueAt(const std::string& formula, double x, double& value) {
  double v = 0.0;
  if (EvaluateFormula(Substitute(formula, x), v) != kFormulaOk || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Random formulas: operators, every function, signs, powers with constant and variable parts,
// with and without parentheses. The generator is fixed, so a failure repeats.
class FormulaGenerator {
 public:
  explicit FormulaGenerator(std::uint64_t seed) : state_(seed) {}

  // A part that holds x but is constant near some point (x-x, x/x, sign(x)) is replaced: the
  // chain rule gives 0 times an undefined slope there (asin(x/x)), which no rule can avoid.
  std::string Expression(int depth) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::string e = Build(depth);
      if (e.find('x') == std::string::npos || !LocallyConstant(e)) return e;
    }
    return "x";
  }

 private:
  static bool LocallyConstant(const std::string& e) {
    for (double x : {0.37, 1.91, -1.3}) {
      double a = 0.0, b = 0.0;
      if (ValueAt(e, x, a) && ValueAt(e, x + 0.013, b) && a == b) return true;
    }
    return false;
  }

  std::string Build(int depth) {
    if (depth == 0) return Leaf();
    switch (Pick(10)) {
      case 0:
      case 1: return Leaf();
      case 2:
      case 3: {
        static const char* const kOps[] = {"+", "-", "*", "/"};
        return Operand(depth - 1) + kOps[Pick(4)] + Operand(depth - 1);
      }
      case 4: {
        static const char* const kExponents[] = {"2",  "3",  "-1", "0.5", "1.5",
                                                 "-2", "pi", "e",  "4"};
        return "(" + Expression(depth - 1) + ")^" + kExponents[Pick(9)];
      }
      case 5: {
        static const char* const kBases[] = {"2", "e", "1.5", "0.5"};
        return std::string(kBases[Pick(4)]) + "^" + Operand(depth - 1);
      }
      case 6: return Sign() + "(" + Expression(depth - 1) + ")";
      default: return Sign() + kFunctions[Pick(kFunctionCount)] + "(" + Expression(depth - 1) + ")";
    }
  }

  static constexpr int kFunctionCount = 30;
  static constexpr const char* kFunctions[kFunctionCount] = {
      "sin",    "cos",   "tan",     "sec",   "cosec", "cot",   "sinh",   "cosh", "tanh",  "sech",
      "cosech", "coth",  "asin",    "acos",  "atan",  "asec",  "acosec", "acot", "asinh", "acosh",
      "atanh",  "asech", "acosech", "acoth", "sqrt",  "log10", "log",    "ln",   "sign",  "abs"};

  unsigned Pick(unsigned n) {
    state_ =
        state_ * 6364136223846793005ULL + 1442695040888963407ULL;  // fixed LCG: same everywhere
    return static_cast<unsigned>((state_ >> 33) % n);
  }
  std::string Sign() { return Pick(4) == 0 ? "-" : ""; }
  std::string Leaf() {
    static const char* const kLeaves[] = {"x",   "x",   "x",  "-x", "2", "3",
                                          "0.5", "2.5", "pi", "e",  "7", "-2"};
    return kLeaves[Pick(12)];
  }
  // Sometimes bare, so precedence and signs between operators get exercised too.
  std::string Operand(int depth) {
    std::string e = Expression(depth);
    return Pick(2) == 0 ? "(" + e + ")" : e;
  }

  std::uint64_t state_;
};

// Short random texts over the language's pieces and what it reads leniently: numbers with x
// among their digits, upper-case X, unknown names, stray parentheses, sign runs, spaces, empty
// operands. Most are not formulas anyone would type; they pin down how every corner reads.
class TokenSoup {
 public:
  explicit TokenSoup(std::uint64_t seed) : state_(seed) {}

  std::string Next() {
    static const char* const kTokens[] = {
        "x",     "x",      "x",      "x",     "-x",    "X",      "2",     "0.5",   "3",
        "10",    "7.25",   ".",      "pi",    "e",     "y",      "2x",    "x5",    "1.x",
        "xx",    "+",      "-",      "*",     "/",     "^",      "%",     "+",     "-",
        "*",     "(",      ")",      "(",     ")",     "sin(",   "cos(",  "sqrt(", "log(",
        "ln(",   "atanh(", "acosh(", "asec(", "acot(", "abs(",   "sign(", "tan(",  "cot(",
        "sinh(", " ",      "--",     "+-",    "-+",    "log10(", "exp(",
    };
    std::string text;
    const unsigned length = 1 + Pick(14);
    for (unsigned i = 0; i < length; ++i) text += kTokens[Pick(sizeof kTokens / sizeof kTokens[0])];
    return text;
  }

 private:
  unsigned Pick(unsigned n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state_ >> 33) % n);
  }
  std::uint64_t state_;
};
