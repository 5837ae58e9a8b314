// The texts one draw of the initial formula evaluates: the position and its first and second
// derivative, made by the draw's own functions; and the same derivatives as SymPy writes them.
#pragma once

#include <string>

#include "editor/generation/formula_sampling.h"

namespace bench_texts {

inline const std::string& Position() {
  static const std::string kText = "30000*sin(2*pi*x/10000)";
  return kText;
}

inline const std::string& Velocity() {
  static const std::string kText = qlx::VelocityFormula(Position());
  return kText;
}

inline const std::string& Acceleration() {
  static const std::string kText = qlx::AccelerationFormula(Velocity());
  return kText;
}

// sympy.diff of the position once and twice, with "**" written "^" for muParser: what a clean
// derivative of the same formula costs (no dead terms, pi exact). bench/formula/sympy_texts.py
// prints them again; the benchmarks do not need SymPy.
inline const std::string& CleanVelocity() {
  static const std::string kText = "6*pi*cos(pi*x/5000)";
  return kText;
}

inline const std::string& CleanAcceleration() {
  static const std::string kText = "-3*pi^2*sin(pi*x/5000)/2500";
  return kText;
}

}  // namespace bench_texts
