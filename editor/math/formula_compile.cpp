// Reading a formula into steps: the same splits and leaves as the text evaluator, with every
// part that does not hold x computed once, here, by the same operations in the same order.
#include <algorithm>
#include <stdexcept>

#include "editor/math/formula_steps.h"
#include "editor/math/formula_syntax.h"

using namespace formula_detail;
using Op = CompiledFormula::Op;

namespace {

// What reading one part of the formula gave: a number known now, a failure known now (the part
// fails whatever x is), or steps that leave the part's value on the stack.
struct Part {
  enum class Kind { kConstant, kFailure, kSteps } kind = Kind::kConstant;
  double value = 0.0;
  int code = kFormulaOk;
  std::uint32_t site = 0;
  double argument = 0.0;  // for the message of a failure known now
  double base = 0.0;

  static Part Constant(double v) { return {Kind::kConstant, v}; }
  static Part Steps() { return {Kind::kSteps}; }
  static Part Failure(int code, std::uint32_t site, double argument = 0.0, double base = 0.0) {
    return {Kind::kFailure, 0.0, code, site, argument, base};
  }
};

Op OperatorStep(char op, int form) {
  // form 0: both on the stack; 1: constant right operand; 2: constant left operand.
  static constexpr Op kSteps[3][6] = {
      {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide, Op::kPower, Op::kRemainder},
      {Op::kAddConstant, Op::kSubtractConstant, Op::kMultiplyConstant, Op::kDivideConstant,
       Op::kPowerConstant, Op::kRemainderConstant},
      {Op::kConstantAdd, Op::kConstantSubtract, Op::kConstantMultiply, Op::kConstantDivide,
       Op::kConstantPower, Op::kConstantRemainder},
  };
  const int index = op == '+'   ? 0
                    : op == '-' ? 1
                    : op == '*' ? 2
                    : op == '/' ? 3
                    : op == '^' ? 4
                                : 5;
  return kSteps[form][index];
}

// "a + 0*sin(u)" (or cos, or the zero on the other side, or "-"): sin, the zero's multiplication
// and the addition become one step that works sin out only when its sign can matter. The value
// is the same double in every case, so the files a draw writes stay as they were.
void FoldZeroTerms(std::vector<CompiledFormula::Step>& steps) {
  std::vector<CompiledFormula::Step> folded;
  folded.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i + 2 < steps.size()) {
      const CompiledFormula::Step& call = steps[i];
      const CompiledFormula::Step& times = steps[i + 1];
      const CompiledFormula::Step& join = steps[i + 2];
      const bool bounded = call.op == Op::kSin || call.op == Op::kCos;
      const bool byZero =
          (times.op == Op::kConstantMultiply || times.op == Op::kMultiplyConstant) &&
          times.constant == 0.0;
      const bool joined = join.op == Op::kAdd || join.op == Op::kSubtract;
      if (bounded && byZero && joined) {
        // zero * (sign * f(u)) and (zero * sign) * f(u) are the same signed zero, or NaN.
        folded.push_back({join.op == Op::kAdd ? Op::kAddZeroTimes : Op::kSubtractZeroTimes,
                          call.op == Op::kSin ? 1 : 2, join.site, times.constant * call.constant});
        i += 2;
        continue;
      }
    }
    folded.push_back(steps[i]);
  }
  steps = std::move(folded);
}

}  // namespace

class FormulaCompiler {
 public:
  FormulaCompiler(CompiledFormula& out, const TracedText& traced) : out_(out), traced_(traced) {}

  void Compile() {
    const Part root = Read(traced_.text);
    if (root.kind == Part::Kind::kConstant) Emit(Op::kConstant, 0, 0, root.value);
    if (root.kind == Part::Kind::kFailure) EmitFailure(root);
    FoldZeroTerms(out_.steps_);
  }

 private:
  std::size_t OffsetOf(std::string_view part) const {
    return static_cast<std::size_t>(part.data() - traced_.text.data());
  }

  // Where the character at `offset` of the prepared text stands in the text as given; past the
  // end, just after the last character.
  std::uint32_t OriginAt(std::size_t offset) const {
    if (offset < traced_.origin.size()) return traced_.origin[offset];
    return traced_.origin.empty() ? 0 : traced_.origin.back() + 1;
  }

  // Records the part of the text as given that `part` (a view into the prepared text) came from.
  std::uint32_t SiteOf(std::string_view part) {
    const std::size_t first = OffsetOf(part);
    const std::uint32_t position = OriginAt(first);
    const std::uint32_t length =
        part.empty() ? 0 : OriginAt(first + part.size() - 1) + 1 - position;
    out_.sites_.push_back({position, length});
    return static_cast<std::uint32_t>(out_.sites_.size() - 1);
  }

  void Emit(Op op, std::int32_t detail, std::uint32_t site, double constant) {
    out_.steps_.push_back({op, detail, site, constant});
    switch (op) {
      case Op::kConstant:
      case Op::kTime:
      case Op::kDigitsWithTime:
      case Op::kFail: ++depth_; break;
      case Op::kAdd:
      case Op::kSubtract:
      case Op::kMultiply:
      case Op::kDivide:
      case Op::kPower:
      case Op::kRemainder: --depth_; break;
      default: break;
    }
    // Within the nesting limit this cannot happen; the check keeps the stack safe regardless.
    if (depth_ > kStackCapacity) throw std::length_error("formula stack");
  }

  void EmitFailure(const Part& part) {
    FormulaFailure failure;
    failure.code = part.code;
    failure.position = out_.sites_[part.site].position;
    failure.length = out_.sites_[part.site].length;
    failure.argument = part.argument;
    failure.base = part.base;
    out_.knownFailures_.push_back(failure);
    Emit(Op::kFail, static_cast<std::int32_t>(out_.knownFailures_.size() - 1), part.site, 0.0);
  }

  Part Read(std::string_view text) {
    const NestingGuard guard(nesting_);
    if (guard.TooDeep()) return Part::Failure(kFormulaNestingTooDeep, SiteOf(text.substr(0, 1)));
    const std::size_t split = FindSplit(text);
    if (split == kNoSplit) return ReadLeaf(text);

    const Part left = Read(text.substr(0, split));
    if (left.kind == Part::Kind::kFailure) return left;  // the right side is never reached
    const Part right = Read(text.substr(split + 1));
    const char op = text[split];
    const std::uint32_t site = SiteOf(text.substr(split, 1));
    if (right.kind == Part::Kind::kFailure) {
      if (left.kind == Part::Kind::kConstant) return right;
      // The left steps run first and may fail first; after them the right side always fails.
      EmitFailure(right);
      Emit(OperatorStep(op, 0), 0, site, 0.0);
      return Part::Steps();
    }
    if (left.kind == Part::Kind::kConstant && right.kind == Part::Kind::kConstant) {
      double result = 0.0;
      if (const int code = ApplyOperator(op, left.value, right.value, result))
        return Part::Failure(code, site, right.value, left.value);
      return Part::Constant(result);
    }
    if (right.kind == Part::Kind::kConstant) {
      Emit(OperatorStep(op, 1), 0, site, right.value);
    } else if (left.kind == Part::Kind::kConstant) {
      Emit(OperatorStep(op, 2), 0, site, left.value);
    } else {
      Emit(OperatorStep(op, 0), 0, site, 0.0);
    }
    return Part::Steps();
  }

  Part ReadLeaf(std::string_view text) {
    const Leaf leaf = AnalyseLeaf(text);
    if (leaf.function < 0) return ReadAtom(text);
    const Part argument = Read(leaf.argument);
    if (argument.kind == Part::Kind::kFailure) return argument;
    // A call is named by its name, a group by its "(".
    const std::size_t nameStart = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const std::size_t nameLength = std::max<std::size_t>(text.find('(') - nameStart, 1);
    const std::uint32_t site = SiteOf(text.substr(nameStart, nameLength));
    const double sign = leaf.sign;
    if (argument.kind == Part::Kind::kConstant) {
      double result = 0.0;
      if (const int code = ApplyFunction(leaf.function, argument.value, result))
        return Part::Failure(code, site, argument.value);
      return Part::Constant(sign * result);
    }
    if (leaf.function == kParenthesis) {
      // A group's value is its argument's times its sign; times +1 changes no double.
      if (leaf.sign < 0) Emit(Op::kConstantMultiply, 0, site, sign);
      return Part::Steps();
    }
    const Op op = leaf.function == 1 ? Op::kSin : leaf.function == 2 ? Op::kCos : Op::kFunction;
    Emit(op, leaf.function, site, sign);
    return Part::Steps();
  }

  Part ReadAtom(std::string_view text) {
    const std::size_t first = OffsetOf(text);
    bool holdsTime = false;
    for (std::size_t i = 0; i < text.size(); ++i)
      holdsTime = holdsTime || traced_.isTime[first + i];
    if (!holdsTime) {
      if (!IsNumericText(text)) return Part::Failure(kFormulaNotNumeric, SiteOf(text));
      return Part::Constant(TextValue(text));
    }
    const std::size_t signLength = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const double sign = text[0] == '-' ? -1.0 : 1.0;
    if (text.size() == signLength + 1) {
      Emit(Op::kTime, 0, SiteOf(text), sign);
      return Part::Steps();
    }
    // x among digits and points reads as its digits written there; anything else with x in it
    // (x2y, ex) is not a number whatever x is.
    std::string digits;
    for (std::size_t i = signLength; i < text.size(); ++i) {
      const char c = text[i];
      if (traced_.isTime[first + i]) {
        digits.push_back('\0');
      } else if ((c >= '0' && c <= '9') || c == '.') {
        digits.push_back(c);
      } else {
        return Part::Failure(kFormulaNotNumeric, SiteOf(text));
      }
    }
    out_.digitsWithTime_.push_back(std::move(digits));
    Emit(Op::kDigitsWithTime, static_cast<std::int32_t>(out_.digitsWithTime_.size() - 1),
         SiteOf(text), sign);
    return Part::Steps();
  }

  CompiledFormula& out_;
  const TracedText& traced_;
  Nesting nesting_;
  std::size_t depth_ = 0;
};

CompiledFormula::CompiledFormula(std::string_view text, Variable variable)
    : text_(text), variable_(variable) {
  if (text.size() > kMaxFormulaLength) {
    FormulaFailure failure;
    failure.code = kFormulaTooLong;
    knownFailures_.push_back(failure);
    steps_.push_back({Op::kFail, 0, 0, 0.0});
    sites_.push_back({0, 0});
    return;
  }
  TracedText traced = PrepareTraced(text);
  if (variable == Variable::None) traced.isTime.assign(traced.isTime.size(), 0);
  FormulaCompiler(*this, traced).Compile();
}
