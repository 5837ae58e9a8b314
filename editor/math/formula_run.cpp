// Running a CompiledFormula: one pass over its steps with a value stack on the machine stack.
#include <charconv>
#include <cmath>
#include <string>

#include "editor/math/formula_steps.h"
#include "editor/math/formula_syntax.h"

using namespace formula_detail;
using Op = CompiledFormula::Op;

std::size_t WriteTimeText(double x, char* buffer) {
  // to_chars prints exactly what "%.32f" prints, without the locale's decimal comma.
  const auto result =
      std::to_chars(buffer, buffer + kTimeTextCapacity, x, std::chars_format::fixed, 32);
  return static_cast<std::size_t>(result.ptr - buffer);
}

std::string TimeText(double x) {
  char buffer[kTimeTextCapacity];
  return std::string(buffer, WriteTimeText(x, buffer));
}

std::string SubstituteTime(std::string_view formula, double x) {
  const std::string time = TimeText(x);
  std::string text;
  for (const char c : formula) {
    if (c == 'x') {
      text += time;
    } else {
      text += c;
    }
  }
  return text;
}

namespace {

// x as the text evaluator reads it back from its 32 decimals. From 1e-14 on those decimals hold
// at least 18 significant digits, which always read back as the same double; below, the
// decimals cut digits off (1.5e-33 reads as 0), so the text is written and read as the draw did.
double TimeValue(double x) {
  if (std::fabs(x) >= 1e-14) return x;
  char buffer[kTimeTextCapacity];
  return TextValue(std::string_view(buffer, WriteTimeText(x, buffer)));
}

}  // namespace

int CompiledFormula::DigitsWithTimeValue(const Step& step, double x, double& value) const {
  // Rare enough to build the text as the draw did; one buffer per thread keeps this from
  // allocating for every sample.
  thread_local std::string text;
  char time[kTimeTextCapacity];
  const std::string_view timeText(time, WriteTimeText(x, time));
  text.clear();
  if (step.constant < 0) text.push_back('-');
  for (const char c : digitsWithTime_[static_cast<std::size_t>(step.detail)]) {
    if (c == '\0') {
      text += timeText;
    } else {
      text.push_back(c);
    }
  }
  if (!IsNumericText(text)) return kFormulaNotNumeric;  // a negative or infinite x inside digits
  value = TextValue(text);
  return kFormulaOk;
}

void CompiledFormula::Fail(const Step& step, int code, double argument, double base,
                           FormulaFailure* failure) const {
  if (failure == nullptr) return;
  failure->code = code;
  failure->position = sites_[step.site].position;
  failure->length = sites_[step.site].length;
  failure->dependsOnTime = true;
  failure->argument = argument;
  failure->base = base;
}

int CompiledFormula::Run(double x, double& value, FormulaFailure* failure) const {
  // An infinite or undefined time prints as "inf" or "nan", which the text reads as a name.
  const bool timeIsNumber = std::isfinite(x);
  const double time = timeIsNumber ? TimeValue(x) : 0.0;
  double stack[kStackCapacity];
  std::size_t top = 0;  // stack[top - 1] is the top value
  double result = 0.0;
  int code = kFormulaOk;
  for (const Step& step : steps_) {
    const double c = step.constant;
    switch (step.op) {
      case Op::kConstant: stack[top++] = c; break;
      case Op::kTime:
        if (!timeIsNumber) {
          Fail(step, kFormulaNotNumeric, x, 0.0, failure);
          return kFormulaNotNumeric;
        }
        stack[top++] = c * time;
        break;
      case Op::kDigitsWithTime:
        if ((code = DigitsWithTimeValue(step, x, result))) {
          Fail(step, code, x, 0.0, failure);
          return code;
        }
        stack[top++] = result;
        break;
      case Op::kFail:
        if (failure != nullptr) *failure = knownFailures_[static_cast<std::size_t>(step.detail)];
        return knownFailures_[static_cast<std::size_t>(step.detail)].code;
      case Op::kAdd:
        --top;
        stack[top - 1] = stack[top - 1] + stack[top];
        break;
      case Op::kSubtract:
        --top;
        stack[top - 1] = stack[top - 1] - stack[top];
        break;
      case Op::kMultiply:
        --top;
        stack[top - 1] = stack[top - 1] * stack[top];
        break;
      case Op::kAddConstant: stack[top - 1] = stack[top - 1] + c; break;
      case Op::kSubtractConstant: stack[top - 1] = stack[top - 1] - c; break;
      case Op::kMultiplyConstant: stack[top - 1] = stack[top - 1] * c; break;
      case Op::kDivideConstant:
        if (c == 0.0) {
          Fail(step, kFormulaDivideByZero, c, stack[top - 1], failure);
          return kFormulaDivideByZero;
        }
        stack[top - 1] = stack[top - 1] / c;
        break;
      case Op::kConstantAdd: stack[top - 1] = c + stack[top - 1]; break;
      case Op::kConstantSubtract: stack[top - 1] = c - stack[top - 1]; break;
      case Op::kConstantMultiply: stack[top - 1] = c * stack[top - 1]; break;
      case Op::kSin: stack[top - 1] = c * std::sin(stack[top - 1]); break;
      case Op::kCos: stack[top - 1] = c * std::cos(stack[top - 1]); break;
      case Op::kAddZeroTimes:
      case Op::kSubtractZeroTimes: {
        --top;
        const double below = stack[top - 1];
        const double u = stack[top];
        // below +- (a signed zero) is below itself unless below is a zero; a finite u makes the
        // term a zero (sin and cos of it are finite).
        if (below != 0.0 && std::isfinite(u)) break;
        const double term = c * (step.detail == 1 ? std::sin(u) : std::cos(u));
        stack[top - 1] = step.op == Op::kAddZeroTimes ? below + term : below - term;
        break;
      }
      default: {
        // The steps that can fail: division, power, remainder and calls.
        double left = 0.0;
        double right = 0.0;
        char op = 0;
        switch (step.op) {
          case Op::kDivide:
          case Op::kPower:
          case Op::kRemainder:
            --top;
            left = stack[top - 1];
            right = stack[top];
            op = step.op == Op::kDivide ? '/' : step.op == Op::kPower ? '^' : '%';
            break;
          case Op::kPowerConstant:
          case Op::kRemainderConstant:
            left = stack[top - 1];
            right = c;
            op = step.op == Op::kPowerConstant ? '^' : '%';
            break;
          case Op::kConstantDivide:
          case Op::kConstantPower:
          case Op::kConstantRemainder:
            left = c;
            right = stack[top - 1];
            op = step.op == Op::kConstantDivide ? '/' : step.op == Op::kConstantPower ? '^' : '%';
            break;
          default:  // kFunction
            if ((code = ApplyFunction(step.detail, stack[top - 1], result))) {
              Fail(step, code, stack[top - 1], 0.0, failure);
              return code;
            }
            stack[top - 1] = c * result;
            continue;
        }
        if ((code = ApplyOperator(op, left, right, result))) {
          Fail(step, code, right, left, failure);
          return code;
        }
        stack[top - 1] = result;
        break;
      }
    }
  }
  value = stack[0];
  return kFormulaOk;
}
