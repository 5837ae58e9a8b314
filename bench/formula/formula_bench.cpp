// What one drawn sample costs, for the position formula and its first and second derivative:
// read once and evaluated (CompiledFormula, what the draw does), and beside it the text path the
// draw used before (x written into the text with "%.32f", the text parsed and evaluated).
// With muParser installed, muParser_* in muparser_sample_bench.cpp evaluates the same texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/figures/bench_figures.h"
#include "bench/formula/formula_bench_texts.h"
#include "editor/generation/formula_sampling.h"
#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"
#include "editor/math/formula_reference.h"

namespace {

using bench_figures::RecordLoad;
using bench_figures::WithSpread;

constexpr double kPeriodMs = 100.0;
constexpr int kSamples = 1000;

// One iteration is one sample at the next sample time.
void TextSamples(benchmark::State& state, const std::string& formula) {
  int c = 0;
  for (auto _ : state) {
    double value = 0.0;
    const int code = EvaluateFormulaText(SubstituteTime(formula, c * kPeriodMs), value);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(value);
    c = (c + 1) % kSamples;
  }
  state.SetLabel(formula);
  RecordLoad(state);
}

void CompiledSamples(benchmark::State& state, const std::string& formula) {
  const CompiledFormula compiled(formula);
  int c = 0;
  for (auto _ : state) {
    double value = 0.0;
    const int code = compiled.Evaluate(c * kPeriodMs, value);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(value);
    c = (c + 1) % kSamples;
  }
  state.SetLabel(formula);
  RecordLoad(state);
}

void BM_PositionSample(benchmark::State& s) { CompiledSamples(s, bench_texts::Position()); }
void BM_VelocitySample(benchmark::State& s) { CompiledSamples(s, bench_texts::Velocity()); }
void BM_AccelerationSample(benchmark::State& s) { CompiledSamples(s, bench_texts::Acceleration()); }
void BM_PositionSample_Text(benchmark::State& s) { TextSamples(s, bench_texts::Position()); }
void BM_VelocitySample_Text(benchmark::State& s) { TextSamples(s, bench_texts::Velocity()); }
void BM_AccelerationSample_Text(benchmark::State& s) {
  TextSamples(s, bench_texts::Acceleration());
}

// Reading the three texts once, as a draw does.
void BM_CompileDrawTexts(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string* text :
         {&bench_texts::Position(), &bench_texts::Velocity(), &bench_texts::Acceleration()}) {
      const CompiledFormula compiled(*text);
      benchmark::DoNotOptimize(&compiled);
    }
  }
  RecordLoad(state);
}

// The symbolic work of one draw: fold, derive, derive again.
void BM_DerivativeTexts(benchmark::State& state) {
  for (auto _ : state) {
    const std::string velocity = qlx::VelocityFormula(bench_texts::Position());
    benchmark::DoNotOptimize(qlx::AccelerationFormula(velocity));
  }
  RecordLoad(state);
}

BENCHMARK(BM_PositionSample)->Apply(WithSpread);
BENCHMARK(BM_PositionSample_Text)->Apply(WithSpread);
BENCHMARK(BM_VelocitySample)->Apply(WithSpread);
BENCHMARK(BM_VelocitySample_Text)->Apply(WithSpread);
BENCHMARK(BM_AccelerationSample)->Apply(WithSpread);
BENCHMARK(BM_AccelerationSample_Text)->Apply(WithSpread);
BENCHMARK(BM_CompileDrawTexts)->Apply(WithSpread);
BENCHMARK(BM_DerivativeTexts)->Apply(WithSpread);

}  // namespace

int main(int argc, char** argv) {
#ifndef QLX_BENCH_MUPARSER
  std::fprintf(stderr,
               "bench_formula: muParser is not installed (Debian libmuparser-dev, which "
               "scripts/setup --bench installs): the reference cannot be measured\n");
  bench_figures::ReferenceFailed() = true;
#endif
  return bench_figures::RunAll(argc, argv);
}
