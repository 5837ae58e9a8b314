// DifferentiateFormula: the derivative with respect to x, built from the texts of the parts of a
// formula by fixed rules. The text "0" is the one form recognised as a zero derivative.
#include "editor/math/formula.h"
#include "editor/math/formula_syntax.h"

using namespace formula_detail;

namespace {

struct Derivation {
  Nesting nesting;
  int code = kFormulaOk;  // the first limit failure; the texts built after it do not matter
};

std::string Derive(std::string_view text, Derivation& run);

// An operand as it goes into a rule: parenthesised unless it is a number or holds no operator
// that could bind differently next to the rule's own ("%" alone does not count).
std::string OperandText(std::string_view text) {
  if (IsNumericText(text) || text.find_first_of("+-/*^") == std::string_view::npos)
    return std::string(text);
  std::string wrapped;
  wrapped.reserve(text.size() + 2);
  wrapped += '(';
  wrapped += text;
  wrapped += ')';
  return wrapped;
}

std::string Join(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view p : pieces) joined += p;
  return joined;
}

// The derivative of a call f(a), before the call's sign; d is the derivative of a.
std::string FunctionRule(int function, std::string_view a, std::string_view d) {
  switch (function) {
    case 0: return std::string(d);
    case 1: return Join({d, "*cos(", a, ")"});
    case 2: return Join({d, "*-sin(", a, ")"});
    case 3: return Join({d, "*sec(", a, ")^2"});
    case 4: return Join({d, "*sec(", a, ")*tan(", a, ")"});
    case 5: return Join({"(-", d, ")*cosec(", a, ")*cot(", a, ")"});
    // cot' = -cosec^2 and coth' = -cosech^2: the minus goes on the derivative of the argument,
    // since "-cosec(a)^2" would square the sign away.
    case 6: return Join({"(-", d, ")*cosec(", a, ")^2"});
    case 7: return Join({d, "*cosh(", a, ")"});
    case 8: return Join({d, "*sinh(", a, ")"});
    case 9: return Join({d, "*sech(", a, ")^2"});
    case 10: return Join({"(-", d, ")*sech(", a, ")*tanh(", a, ")"});
    case 11: return Join({"(-", d, ")*cosech(", a, ")*coth(", a, ")"});
    case 12: return Join({"(-", d, ")*cosech(", a, ")^2"});
    case 13: return Join({d, "/sqrt(1-(", a, ")^2)"});
    case 14: return Join({"(-", d, ")/sqrt(1-(", a, ")^2)"});
    case 15: return Join({d, "/(1+(", a, ")^2)"});
    case 16: return Join({d, "/(abs(", a, ")*sqrt((", a, ")^2-1))"});
    case 17: return Join({"(-", d, ")/(abs(", a, ")*sqrt((", a, ")^2-1))"});
    case 18: return Join({"(-", d, ")/(1+(", a, ")^2)"});
    case 19: return Join({d, "/sqrt((", a, ")^2+1)"});
    case 20: return Join({d, "/sqrt((", a, ")^2-1)"});
    case 21: return Join({d, "/(1-(", a, ")^2)"});
    case 22: return Join({"(-", d, ")/((", a, ")*sqrt(1-(", a, ")^2))"});
    // acosech a = asinh(1/a) falls for a < 0 as well, so its slope is -1/(|a|*sqrt(1+a^2)).
    case 23: return Join({"(-", d, ")/(abs(", a, ")*sqrt(1+(", a, ")^2))"});
    case 24: return Join({d, "/(1-(", a, ")^2)"});
    case 25: return Join({d, "/(2*sqrt(", a, "))"});
    case 26: return Join({d, "/((", a, ")*log(10))"});
    case 27:
    case 28: return Join({d, "/(", a, ")"});
    case 29: return "0";
    case 30: return Join({d, "*(", a, ")/abs(", a, ")"});
    default: return std::string();
  }
}

std::string DeriveLeaf(std::string_view text, Derivation& run) {
  const Leaf leaf = AnalyseLeaf(text);
  if (leaf.function < 0) {
    if (text == "x" || text == "+x") return "1";
    if (text == "-x") return "-1";
    if (IsNumericText(text)) return "0";
    return Join({"d", text, "/dx"});
  }
  const std::string inner = Derive(leaf.argument, run);
  if (run.code != kFormulaOk) return std::string();
  // A call of a constant is constant. Writing out f'(a)*0 would fail where f' is undefined at
  // that constant, as asec'(1) is in asec(sign(x)).
  if (inner == "0") return inner;
  std::string rule = FunctionRule(leaf.function, leaf.argument, inner);
  if (leaf.sign < 0 && rule != "0") rule.insert(0, 1, '-');  // "-0" would hide a zero
  return rule;
}

std::string DerivePower(const std::string& u, const std::string& du, const std::string& v,
                        const std::string& dv) {
  if (du == "0") {
    // A constant to a constant power: writing out dv*u^v*ln(u) would fail on ln of a negative
    // base, as in (-2)^3, where the slope is simply 0.
    if (dv == "0") return "0";
    if (u == "e") return Join({dv, "*e^", v});
    return Join({dv, "*", u, "^", v, "*ln(", u, ")"});
  }
  if (dv == "0") {
    // The constant exponent n is written out as n-1 when it is a number; an exponent such as
    // (2+3) or sign(x) has no number in its text, so it stays a text: v*u^(v-1)*u'.
    if (!IsNumericText(v)) return Join({v, "*", u, "^(", v, "-1)*", du});
    return Join({v, "*", u, "^", FormatNumber(TextValue(v) - 1.0), "*", du});
  }
  return Join({"(", v, "*", u, "^(", v, "-1)*", du, "+", u, "^", v, "*ln(", u, ")*", dv, ")"});
}

std::string Derive(std::string_view text, Derivation& run) {
  const NestingGuard guard(run.nesting);
  if (guard.TooDeep()) run.code = kFormulaNestingTooDeep;
  if (run.code != kFormulaOk) return std::string();
  const std::size_t split = FindSplit(text);
  if (split == kNoSplit) {
    std::string result = DeriveLeaf(text, run);
    if (run.code == kFormulaOk && result.size() > kMaxIntermediateLength)
      run.code = kFormulaTooLong;
    return result;
  }
  const std::string_view leftText = text.substr(0, split);
  const std::string_view rightText = text.substr(split + 1);
  const std::string u = OperandText(leftText);
  const std::string du = Derive(leftText, run);
  if (run.code != kFormulaOk) return std::string();
  const std::string v = OperandText(rightText);
  const std::string dv = Derive(rightText, run);
  if (run.code != kFormulaOk) return std::string();

  std::string result;
  switch (text[split]) {
    case '*':
      if (du == "0")
        result = Join({u, "*", dv});
      else if (dv == "0")
        result = Join({du, "*", v});
      else
        result = Join({"(", u, "*", dv, "+", du, "*", v, ")"});
      break;
    case '+':
      if (du == "0")
        result = dv;
      else if (dv == "0")
        result = du;
      else
        result = Join({"(", du, "+", dv, ")"});
      break;
    case '-':
      if (du == "0")
        result = dv == "0" ? dv : Join({"(-", dv, ")"});  // "(-0)" would hide a zero
      else if (dv == "0")
        result = du;
      else
        result = Join({"(", du, "-", dv, ")"});
      break;
    case '/':
      if (du == "0")
        result = Join({"(-", u, "*", dv, ")/(", v, ")^2"});
      else if (dv == "0")
        result = Join({"(", du, ")/", v});
      else
        result = Join({"(", du, "*", v, "-", u, "*", dv, ")/(", v, ")^2"});
      break;
    case '^': result = DerivePower(u, du, v, dv); break;
    default:  // "%" has no derivative text
      break;
  }
  if (result.size() > kMaxIntermediateLength) run.code = kFormulaTooLong;
  return result;
}

}  // namespace

std::string DifferentiateFormula(const std::string& text, int tidyFlag, int& code) {
  if (text.size() > kMaxFormulaLength) {
    code = kFormulaTooLong;
    return ErrorText(code);
  }
  const std::string prepared = PrepareFormula(text);
  Derivation run;
  std::string result = Derive(prepared, run);
  code = run.code;
  if (code != kFormulaOk) return ErrorText(code);
  if (tidyFlag == 1) TidyFormula(result);
  if (result.size() > kMaxFormulaLength) {
    code = kFormulaTooLong;
    return ErrorText(code);
  }
  return result;
}

std::string DifferentiateFormula(const std::string& text, int tidyFlag) {
  int code = kFormulaOk;
  return DifferentiateFormula(text, tidyFlag, code);
}
