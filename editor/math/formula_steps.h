// formula_steps.h - the steps a CompiledFormula runs (internal to the formula library).
//
// Steps work on a stack of values, in the order the text evaluator visits the parts: the left
// operand, the right operand, then the operator, so the first failure is the one it would meet.
#pragma once

#include "editor/math/formula_compiled.h"

enum class CompiledFormula::Op : std::uint8_t {
  kConstant,        // push constant
  kTime,            // push constant (the sign) times x
  kDigitsWithTime,  // push the number written with the digits of x among its own (detail)
  kFail,            // fail with code detail
  // top = below op top
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kPower,
  kRemainder,
  // top = top op constant
  kAddConstant,
  kSubtractConstant,
  kMultiplyConstant,
  kDivideConstant,
  kPowerConstant,
  kRemainderConstant,
  // top = constant op top
  kConstantAdd,
  kConstantSubtract,
  kConstantMultiply,
  kConstantDivide,
  kConstantPower,
  kConstantRemainder,
  // top = sign times function detail of top; the common ones have their own steps
  kSin,
  kCos,
  kFunction,
  // below = below + (or -) constant * sign * sin or cos (detail 1 or 2) of top, where constant is
  // a zero (with its sign): a term a derivative leaves behind, such as 0*cos(u). Its value is a
  // signed zero (or NaN for a non-finite u), which changes only a below of zero or a non-finite u:
  // only then is the function worked out.
  kAddZeroTimes,
  kSubtractZeroTimes,
};

namespace formula_detail {

// Deepest value stack a formula within the nesting limit needs: each level of nesting holds
// at most one value while its other side is worked out.
inline constexpr std::size_t kStackCapacity = static_cast<std::size_t>(kMaxFormulaNesting) + 4;

}  // namespace formula_detail
