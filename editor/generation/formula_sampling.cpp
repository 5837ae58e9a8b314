#include "editor/generation/formula_sampling.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "editor/generation/input_limits.h"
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
void EvaluatePass(const std::string& formula, const char* pass, double period, int count,
                  GeneratedTrajectory& out, Sink&& sink) {
  const CompiledFormula compiled(formula);
  for (int c = 0; c < count; ++c) {
    const double t = static_cast<double>(c) * period;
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

// The samples of a formula, all three texts evaluated at each time in turn. Any failure hands over
// to a walk in the order of the passes, which finds what the draw reports.
class FormulaStream final : public SampleStream {
 public:
  FormulaStream(const std::string& formula, double period, int count)
      : formula_(formula), period_(period), count_(count), position_(formula) {
    try {
      const std::string velocity = VelocityFormula(formula);
      velocity_.emplace(velocity);
      acceleration_.emplace(AccelerationFormula(velocity));
    } catch (const TrajectoryError&) {
      velocity_.reset();
      acceleration_.reset();
    }
  }

  Sample Next() override {
    if (acceleration_) {
      const double t = static_cast<double>(c_) * period_;
      double p = 0.0, v = 0.0, a = 0.0;
      if (position_.Evaluate(t, p) == 0 && velocity_->Evaluate(t, v) == 0 &&
          acceleration_->Evaluate(t, a) == 0) {
        const Sample s{static_cast<float>(p), static_cast<float>(v), static_cast<float>(a)};
        if (std::isfinite(s.position) && std::isfinite(s.velocity) &&
            std::isfinite(s.acceleration)) {
          ++c_;
          return s;
        }
      }
    }
    ThrowDrawFailure();
    throw TrajectoryError("the draw failed at t = " + ShortNumber(c_ * period_) + " ms");
  }

  void ThrowDrawFailure() override { ThrowFirstFormulaFailure(formula_, period_, count_); }

 private:
  const std::string formula_;
  const double period_;
  const int count_;
  const CompiledFormula position_;
  std::optional<CompiledFormula> velocity_;
  std::optional<CompiledFormula> acceleration_;
  long long c_ = 0;
};

}  // namespace

void ThrowFirstFormulaFailure(const std::string& formula, double period, int count) {
  // The first sample of each pass that is not a finite number; reported only when every pass
  // went through, the earliest sample first.
  struct NonFinite {
    int c = -1;
    float value = 0.0f;
  } nonFinite[3];
  const auto pass = [&](const std::string& text, const char* name, NonFinite& first) {
    const CompiledFormula compiled(text);
    for (int c = 0; c < count; ++c) {
      const double t = static_cast<double>(c) * period;
      double value = 0.0;
      if (compiled.Evaluate(t, value) != 0)
        throw TrajectoryError(FailureMessage(compiled, t, name, text));
      if (first.c < 0 && !std::isfinite(static_cast<float>(value)))
        first = {c, static_cast<float>(value)};
    }
  };
  pass(formula, "position", nonFinite[0]);
  const std::string velocity = VelocityFormula(formula);
  pass(velocity, "velocity", nonFinite[1]);
  pass(AccelerationFormula(velocity), "acceleration", nonFinite[2]);
  const char* const names[3] = {"position", "velocity", "acceleration"};
  int which = -1;
  for (int k = 0; k < 3; ++k)
    if (nonFinite[k].c >= 0 && (which < 0 || nonFinite[k].c < nonFinite[which].c)) which = k;
  if (which >= 0)
    throw TrajectoryError(NonFiniteSampleMessage(
        names[which], static_cast<double>(nonFinite[which].c) * period, nonFinite[which].value));
}

std::unique_ptr<SampleStream> FormulaSampleStream(const std::string& formula, double period,
                                                  int count) {
  return std::make_unique<FormulaStream>(formula, period, count);
}

// Only the engine's limits (length, nesting) can fail here: an error in a constant part of the
// formula has already stopped the position pass.
std::string VelocityFormula(const std::string& position) {
  int code = 0;
  const std::string normalised = NormaliseFormula(position, 1, code);
  if (code != 0) throw TrajectoryError(ErrorText(code) + " (normalising: " + position + ")");
  return Derivative(normalised);
}

std::string AccelerationFormula(const std::string& velocity) { return Derivative(velocity); }

void GenerateFromFormula(const std::string& formula, double period, int count,
                         GeneratedTrajectory& out) {
  out.Clear();
  CheckSampleCount(count);
  CheckPeriod(period);
  CheckFormulaLength(formula);
  out.period = period;
  // Room for the usual counts up front; a huge count grows the stores as it goes.
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, 1 << 20));
  out.samples.positions.reserve(n);
  out.pos.reserve(n);

  EvaluatePass(formula, "position", period, count, out, [&](float t, float v) {
    out.samples.positions.push_back(v);
    out.pos.push_back({t, v});
  });

  const std::string velocity = NextPassFormula(VelocityFormula, formula, out);
  out.samples.velocities.reserve(n);
  out.vel.reserve(n);
  EvaluatePass(velocity, "velocity", period, count, out, [&](float t, float v) {
    out.samples.velocities.push_back(v);
    out.vel.push_back({t, v});
  });

  const std::string acceleration = NextPassFormula(AccelerationFormula, velocity, out);
  out.accelerations.reserve(n);
  out.acc.reserve(n);
  EvaluatePass(acceleration, "acceleration", period, count, out, [&](float t, float v) {
    out.accelerations.push_back(v);
    out.acc.push_back({t, v});
  });

  RequireFiniteSamples(out);
}

}  // namespace qlx
