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
};

namespace formula_detail {

// Deepest value stack a formula within the nesting limit needs: each level of nesting holds
// at most one value while its other side is worked out.
inline constexpr std::size_t kStackCapacity = static_cast<std::size_t>(kMaxFormulaNesting) + 4;

}  // namespace formula_detail
