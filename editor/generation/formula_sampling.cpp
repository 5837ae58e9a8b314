#include "editor/generation/formula_sampling.h"

#include <algorithm>
#include <charconv>

#include "editor/generation/trajectory_generation.h"
#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"

namespace qlx {

namespace {

std::string ShortNumber(double v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// "<error> at t = <t> ms: <what and where> (<pass>: <formula>)"; the time is left out when the
// part fails whatever the time (an unknown name, 1/0).
std::string FailureMessage(const CompiledFormula& compiled, double t, const char* pass,
                           const std::string& formula) {
  double value = 0.0;
  FormulaFailure failure;
  compiled.Evaluate(t, value, failure);
  std::string message = ErrorText(failure.code);
  if (failure.dependsOnTime) message += " at t = " + ShortNumber(t) + " ms";
  return message + ": " + compiled.Describe(failure) + " (" + pass + ": " + formula + ")";
}

// One pass: the formula is read once, then evaluated at every sample time, each value handed on.
template <typename Sink>
void EvaluatePass(const std::string& formula, const char* pass, double T, int N,
                  GeneratedTrajectory& out, Sink&& sink) {
  const CompiledFormula compiled(formula);
  for (int c = 0; c < N; ++c) {
    const double t = static_cast<double>(c) * T;
    double value = 0.0;
    if (compiled.Evaluate(t, value) != 0) {
      const std::string message = FailureMessage(compiled, t, pass, formula);
      out.Clear();
      throw TrajectoryError(message);
    }
    sink(static_cast<float>(t), static_cast<float>(value));
  }
}

std::string Derivative(const std::string& formula) {
  int code = 0;
  std::string text = DifferentiateFormula(formula, 1, code);
  if (code != 0) throw TrajectoryError(ErrorText(code) + " (differentiating: " + formula + ")");
  return text;
}

// A derivative for the next pass; a failure empties `out` as a failed pass does.
template <typename Derive>
std::string NextPassFormula(Derive&& derive, const std::string& formula, GeneratedTrajectory& out) {
  try {
    return derive(formula);
  } catch (const TrajectoryError&) {
    out.Clear();
    throw;
  }
}

}  // namespace

// Only the engine's limits (length, nesting) can fail here: an error in a constant part of the
// formula has already stopped the position pass.
std::string VelocityFormula(const std::string& position) {
  int code = 0;
  const std::string normalised = NormaliseFormula(position, 1, code);
  if (code != 0) throw TrajectoryError(ErrorText(code) + " (normalising: " + position + ")");
  return Derivative(normalised);
}

std::string AccelerationFormula(const std::string& velocity) { return Derivative(velocity); }

void GenerateFromFormula(const std::string& formula, double T, int N, GeneratedTrajectory& out) {
  out.Clear();
  out.period = T;
  // Room for the usual counts up front; a huge count grows the stores as it goes.
  const auto n = static_cast<std::size_t>(std::clamp(N, 0, 1 << 20));
  out.samples.positions.reserve(n);
  out.pos.reserve(n);

  EvaluatePass(formula, "position", T, N, out, [&](float t, float v) {
    out.samples.positions.push_back(v);
    out.pos.push_back({t, v});
  });

  const std::string velocity = NextPassFormula(VelocityFormula, formula, out);
  out.samples.velocities.reserve(n);
  out.vel.reserve(n);
  EvaluatePass(velocity, "velocity", T, N, out, [&](float t, float v) {
    out.samples.velocities.push_back(v);
    out.vel.push_back({t, v});
  });

  const std::string acceleration = NextPassFormula(AccelerationFormula, velocity, out);
  out.accelerations.reserve(n);
  out.acc.reserve(n);
  EvaluatePass(acceleration, "acceleration", T, N, out, [&](float t, float v) {
    out.accelerations.push_back(v);
    out.acc.push_back({t, v});
  });

  RequireFiniteSamples(out);
}

}  // namespace qlx
