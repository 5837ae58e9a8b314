// The texts one draw of the initial formula evaluates: the position and its first and second
// derivative, made by the draw's own functions.
#pragma once

#include <string>

#include "editor/generation/formula_sampling.h"

namespace bench_texts {

inline const std::string& Position() {
  static const std::string text = "30000*sin(2*pi*x/10000)";
  return text;
}

inline const std::string& Velocity() {
  static const std::string text = qlx::VelocityFormula(Position());
  return text;
}

inline const std::string& Acceleration() {
  static const std::string text = qlx::AccelerationFormula(Velocity());
  return text;
}

}  // namespace bench_texts
