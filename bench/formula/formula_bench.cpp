// What one drawn sample costs: the draw writes the sample time into the formula text with
// "%.32f" and evaluates it, for the position formula and for its first and second derivative.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "formula.h"

namespace {

const std::string kInitialFormula = "30000*sin(2*pi*x/10000)";
constexpr double kPeriodMs = 100.0;
constexpr int kSamples = 1000;

std::string Substitute(const std::string& formula, double x) {
  char number[96];
  std::snprintf(number, sizeof number, "%.32f", x);
  std::string out;
  out.reserve(formula.size() + 40);
  for (char c : formula) {
    if (c == 'x') {
      out += number;
    } else {
      out += c;
    }
  }
  return out;
}

const std::string& FirstDerivative() {
  static const std::string d1 = DifferentiateFormula(NormaliseFormula(kInitialFormula, 1), 1);
  return d1;
}

const std::string& SecondDerivative() {
  static const std::string d2 = DifferentiateFormula(FirstDerivative(), 1);
  return d2;
}

// One iteration is one sample: substitute its time, evaluate.
void SampleLoop(benchmark::State& state, const std::string& formula) {
  int c = 0;
  for (auto _ : state) {
    double value = 0.0;
    const int code = EvaluateFormula(Substitute(formula, c * kPeriodMs), value);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(value);
    c = (c + 1) % kSamples;
  }
  state.SetLabel(formula);
}

void BM_PositionSample(benchmark::State& state) { SampleLoop(state, kInitialFormula); }
void BM_VelocitySample(benchmark::State& state) { SampleLoop(state, FirstDerivative()); }
void BM_AccelerationSample(benchmark::State& state) { SampleLoop(state, SecondDerivative()); }

// The symbolic work of one draw: fold, derive, derive again.
void BM_DerivativeTexts(benchmark::State& state) {
  for (auto _ : state) {
    const std::string d1 = DifferentiateFormula(NormaliseFormula(kInitialFormula, 1), 1);
    benchmark::DoNotOptimize(DifferentiateFormula(d1, 1));
  }
}

BENCHMARK(BM_PositionSample);
BENCHMARK(BM_VelocitySample);
BENCHMARK(BM_AccelerationSample);
BENCHMARK(BM_DerivativeTexts);

}  // namespace

BENCHMARK_MAIN();
