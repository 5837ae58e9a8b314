/*
 * Reads formula text for the evaluators. Text is prepared once: spaces are dropped, ASCII letters
 * lower-cased and signs normalised. Each part is then divided recursively at the operator
 * FindSplit picks, and a part with no split is examined by AnalyseLeaf as a signed call or
 * parenthesis, or else read by TextValue as a number. ApplyOperator and ApplyFunction compute each
 * step and return a failure code for the inputs they reject. Recursive callers guard each level
 * with a NestingGuard on one shared Nesting, and PrepareTraced maps prepared characters back to
 * the original text for messages.
 */
#include "editor/math/formula_syntax.h"

#include <charconv>
#include <cmath>

#include "editor/math/formula.h"

namespace formula_detail {

// A function's number is its index in this table, as AnalyseLeaf and ApplyFunction use it; number
// 0, a bare parenthesis, is the identity.
const std::string_view kFunctionPrefix[kFunctionCount] = {
    "(",      "sin(",    "cos(",   "tan(",    "sec(",   "cosec(", "cot(",   "sinh(",
    "cosh(",  "tanh(",   "sech(",  "cosech(", "coth(",  "asin(",  "acos(",  "atan(",
    "asec(",  "acosec(", "acot(",  "asinh(",  "acosh(", "atanh(", "asech(", "acosech(",
    "acoth(", "sqrt(",   "log10(", "log(",    "ln(",    "sign(",  "abs(",
};

// Only a depth beyond kMaxFormulaNesting fails; the limit itself is allowed.
bool NestingGuard::TooDeep() const { return nesting_.depth > kMaxFormulaNesting; }

std::string PrepareFormula(std::string_view text) {
  std::string prepared;
  prepared.reserve(text.size());
  for (char c : text) {
    // Dropping spaces shifts every later offset, which is why PrepareTraced maps prepared
    // characters back to the original.
    if (c == ' ') continue;
    // ASCII only: other bytes pass through untouched and end up in atoms, which are not numeric.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    prepared.push_back(c);
  }
  NormaliseSigns(prepared);
  return prepared;
}

TracedText PrepareTraced(std::string_view text) {
  TracedText traced;
  traced.text = PrepareFormula(text);
  traced.origin.resize(traced.text.size());
  traced.isTime.resize(traced.text.size());
  auto isSign = [](char c) { return c == '+' || c == '-'; };
  std::size_t from = 0;
  for (std::size_t i = 0; i < traced.text.size(); ++i) {
    // A sign takes the offset of the first non-space character of its original run, and the whole
    // run of signs and spaces is then consumed.
    if (isSign(traced.text[i])) {
      while (from < text.size() && text[from] == ' ') ++from;
      traced.origin[i] = static_cast<std::uint32_t>(from);
      while (from < text.size() && (text[from] == ' ' || isSign(text[from]))) ++from;
    } else {
      // Runs of signs that vanished (a leading "--") and spaces have no character here.
      while (from < text.size() && (text[from] == ' ' || isSign(text[from]))) ++from;
      traced.origin[i] = static_cast<std::uint32_t>(from);
      // The test is on the original byte, so an upper-case X, lower-cased in the prepared text, is
      // not marked as time.
      traced.isTime[i] = from < text.size() && text[from] == 'x';
      ++from;
    }
  }
  return traced;
}

static bool IsMulOrPow(char c) { return c == '*' || c == '/' || c == '^' || c == '%'; }

// A "+" or "-" at offset 0 or right after * / ^ % is a sign, not a split, so "2^-3" splits at "^".
// Taking the rightmost candidate makes each group associate to the left: "8-2-1" splits at the
// second "-", giving (8-2)-1 = 5.
std::size_t FindSplit(std::string_view text) {
  // One scan from the right finds the rightmost candidate of every group; a "+" or "-" root
  // (the lowest group) ends the scan at once.
  std::size_t mulDiv = kNoSplit;
  std::size_t powMod = kNoSplit;
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    const char c = text[i];
    if (c == ')') {
      ++depth;
    } else if (c == '(') {
      --depth;
    } else if (depth == 0) {
      if (c == '+' || c == '-') {
        if (i > 0 && !IsMulOrPow(text[i - 1])) return i;
      } else if (c == '*' || c == '/') {
        if (mulDiv == kNoSplit) mulDiv = i;
      } else if (c == '^' || c == '%') {
        if (powMod == kNoSplit) powMod = i;
      }
    }
  }
  // Multiplication and division win over "^" and "%", which therefore bind tighter: "2*3^2" gives
  // 2*(3^2) = 18, while "2^3^2" gives (2^3)^2 = 64.
  return mulDiv != kNoSplit ? mulDiv : powMod;
}

// The leading sign goes to leaf.sign, and a call whose parentheses never close leaves
// leaf.function untouched, so the leaf is read as an atom. For "-sin(2)" the sign is -1, the
// function 1 and the argument "2".
Leaf AnalyseLeaf(std::string_view text) {
  Leaf leaf;
  std::string_view body = text;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    leaf.sign = body[0] == '-' ? -1 : 1;
    body.remove_prefix(1);
  }
  // Every prefix starts with "(" or one of these letters; numbers and most symbols stop here.
  if (body.empty() || std::string_view("(acilst").find(body[0]) == std::string_view::npos)
    return leaf;
  for (int k = 0; k < kFunctionCount; ++k) {
    const std::string_view prefix = kFunctionPrefix[k];
    if (body.substr(0, prefix.size()) != prefix) continue;
    // The first prefix that matches decides; an unclosed call makes the leaf an atom.
    int depth = 1;
    for (std::size_t i = prefix.size(); i < body.size(); ++i) {
      if (body[i] == '(') {
        ++depth;
      } else if (body[i] == ')' && --depth == 0) {
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        leaf.function = k;
        leaf.argument = text.substr(open + 1, close - open - 1);
        return leaf;
      }
    }
    break;
  }
  return leaf;
}

// Reads an optional sign, then the constant e or pi or the leading numeric run. Anything after the
// run is ignored, so "3abc" reads 3, and text with no digit, such as "." or "x", reads 0.
double TextValue(std::string_view text) {
  double sign = 1.0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    if (text[0] == '-') sign = -1.0;
    text.remove_prefix(1);
  }
  if (text == "e") return sign * 2.718281828459045;
  if (text == "pi") return sign * 3.141592653589793;
  // The longest leading run of digits with at most one point: "1.2.3" reads as 1.2.
  std::size_t end = 0;
  bool point = false;
  bool digit = false;
  while (end < text.size()) {
    const char c = text[end];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++end;
  }
  if (!digit) return 0.0;
  double value = 0.0;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + end, value, std::chars_format::fixed);
  // On a range error, a whole part holding any non-zero digit gives HUGE_VAL with the sign, so a 1
  // followed by 400 zeros is infinite; otherwise the value underflowed and gives 0.
  if (ec != std::errc()) {
    // Out of range: too many digits before the point overflow, a tiny fraction underflows.
    const std::string_view number = text.substr(0, end);
    const std::string_view whole = number.substr(0, number.find('.'));
    const bool large = whole.find_first_not_of('0') != std::string_view::npos;
    return large ? sign * HUGE_VAL : 0.0;
  }
  return sign * value;
}

// Returns a code instead of a value for what it rejects: a zero divisor, a negative base with a
// non-integer exponent ((-8)^0.5 fails, (-8)^2 gives 64) and a remainder divisor that truncates to
// 0. An unknown operator gives kFormulaNotNumeric.
int ApplyOperator(char op, double left, double right, double& result) {
  switch (op) {
    case '+': result = left + right; return kFormulaOk;
    case '-': result = left - right; return kFormulaOk;
    case '*': result = left * right; return kFormulaOk;
    case '/':
      if (right == 0.0) return kFormulaDivideByZero;
      result = left / right;
      return kFormulaOk;
    case '^':
      if (left < 0.0 && right != std::trunc(right)) return kFormulaInvalidArgument;
      result = std::pow(left, right);
      return kFormulaOk;
    case '%': {
      // Both operands truncate first, so 7.9 % 2.5 is 7 % 2 = 1, 2 % 0.5 fails and -7 % 2 is -1.
      const double divisor = std::trunc(right);
      if (divisor == 0.0) return kFormulaDivideByZero;
      // Integer remainder with the sign of the dividend; "+ 0.0" turns -0 into 0 as integers do.
      result = std::fmod(std::trunc(left), divisor) + 0.0;
      return kFormulaOk;
    }
    default: return kFormulaNotNumeric;
  }
}

namespace {

int CheckedSqrt(double v, double& out) {
  // The negated test rejects NaN and 0 as well, so sqrt(0) fails.
  if (!(v > 0.0)) return kFormulaInvalidArgument;
  out = std::sqrt(v);
  return kFormulaOk;
}

int CheckedLog(double v, double& out) {
  if (!(v > 0.0)) return kFormulaInvalidArgument;
  out = std::log(v);
  return kFormulaOk;
}

int CheckedDivide(double a, double b, double& out) {
  if (b == 0.0) return kFormulaDivideByZero;
  out = a / b;
  return kFormulaOk;
}

int Reciprocal(double v, double& out) {
  // A zero denominator counts as an invalid argument, not a division by zero: cot(0) fails because
  // tan(0) is 0.
  if (v == 0.0) return kFormulaInvalidArgument;
  out = 1.0 / v;
  return kFormulaOk;
}

// The inverse hyperbolic functions go through logarithms, so their domain errors are those of
// the logarithm, square root and division in these expressions (acosh(1): square root of 0).
int InverseHyperbolic(int function, double u, double& out) {
  double s = 0.0;
  double q = 0.0;
  int code = kFormulaOk;
  switch (function) {
    case 19:  // asinh u = log(u + sqrt(u*u + 1))
      if ((code = CheckedSqrt(u * u + 1.0, s))) return code;
      return CheckedLog(u + s, out);
    case 20:  // acosh u = log(u + sqrt(u*u - 1))
      if ((code = CheckedSqrt(u * u - 1.0, s))) return code;
      return CheckedLog(u + s, out);
    case 21:  // atanh u = log((1 + u)/(1 - u)) / 2
    case 24:  // acoth u = log((u + 1)/(u - 1)) / 2
      // For atanh(0.5), q = 1.5/0.5 = 3 and log 3 / 2 ≈ 0.549; at u = 1 the division fails with
      // kFormulaDivideByZero.
      if ((code = function == 21 ? CheckedDivide(1.0 + u, 1.0 - u, q)
                                 : CheckedDivide(u + 1.0, u - 1.0, q)))
        return code;
      if ((code = CheckedLog(q, s))) return code;
      out = s / 2.0;
      return kFormulaOk;
    case 22:  // asech u = log((sqrt(-u*u + 1) + 1)/u)
      if ((code = CheckedSqrt(-u * u + 1.0, s))) return code;
      if ((code = CheckedDivide(s + 1.0, u, q))) return code;
      return CheckedLog(q, out);
    case 23:  // acosech u = log((sign(u)*sqrt(u*u + 1) + 1)/u)
      if ((code = CheckedSqrt(u * u + 1.0, s))) return code;
      // u = 0 counts as positive here, but it still fails in the division.
      if ((code = CheckedDivide((u >= 0.0 ? 1.0 : -1.0) * s + 1.0, u, q))) return code;
      return CheckedLog(q, out);
    default: return kFormulaNotNumeric;
  }
}

}  // namespace

// The domain is checked first, with numbers as in kFunctionPrefix: asin and acos (13, 14) need -1
// ≤ v ≤ 1, asec and acosec (16, 17) need |v| ≥ 1, and sqrt, log10, log and ln (25 to 28) need v >
// 0. A NaN fails each of these checks because its comparisons are false.
int ApplyFunction(int function, double v, double& out) {
  switch (function) {
    case 13:
    case 14:
      if (!(v >= -1.0 && v <= 1.0)) return kFormulaInvalidArgument;
      break;
    case 16:
    case 17:
      if (!(v <= -1.0 || v >= 1.0)) return kFormulaInvalidArgument;
      break;
    case 25:
    case 26:
    case 27:
    case 28:
      if (!(v > 0.0)) return kFormulaInvalidArgument;
      break;
    default: break;
  }
  switch (function) {
    case 0: out = v; return kFormulaOk;
    case 1: out = std::sin(v); return kFormulaOk;
    case 2: out = std::cos(v); return kFormulaOk;
    case 3: out = std::tan(v); return kFormulaOk;
    case 4: return Reciprocal(std::cos(v), out);
    case 5: return Reciprocal(std::sin(v), out);
    case 6: return Reciprocal(std::tan(v), out);
    case 7: out = std::sinh(v); return kFormulaOk;
    case 8: out = std::cosh(v); return kFormulaOk;
    case 9: out = std::tanh(v); return kFormulaOk;
    case 10: return Reciprocal(std::cosh(v), out);
    case 11: return Reciprocal(std::sinh(v), out);
    case 12: return Reciprocal(std::tanh(v), out);
    case 13: out = std::asin(v); return kFormulaOk;
    case 14: out = std::acos(v); return kFormulaOk;
    case 15: out = std::atan(v); return kFormulaOk;
    case 16: out = std::acos(1.0 / v); return kFormulaOk;
    case 17: out = std::asin(1.0 / v); return kFormulaOk;
    case 18: {
      double r = 0.0;
      if (int code = Reciprocal(v, r)) return code;
      out = std::atan(r);
      return kFormulaOk;
    }
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: return InverseHyperbolic(function, v, out);
    case 25: out = std::sqrt(v); return kFormulaOk;
    case 26: out = std::log10(v); return kFormulaOk;
    case 27:
    case 28: out = std::log(v); return kFormulaOk;
    // sign(0) gives 1.
    case 29: out = v >= 0.0 ? 1.0 : -1.0; return kFormulaOk;
    case 30: out = std::fabs(v); return kFormulaOk;
    default: return kFormulaNotNumeric;
  }
}

}  // namespace formula_detail
