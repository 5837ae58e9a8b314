// The texts one draw of the initial formula evaluates: the position and its first and second
// derivative as the draw makes them (fold and tidy, derive, derive again).
#pragma once

#include <string>

#include "formula.h"

namespace bench_texts {

inline const std::string& Position() {
  static const std::string text = "30000*sin(2*pi*x/10000)";
  return text;
}

inline const std::string& Velocity() {
  static const std::string text = DifferentiateFormula(NormaliseFormula(Position(), 1), 1);
  return text;
}

inline const std::string& Acceleration() {
  static const std::string text = DifferentiateFormula(Velocity(), 1);
  return text;
}

}  // namespace bench_texts
