// The yardstick: muParser evaluating the same three texts, parsed once, at the same times; and
// the clean derivatives SymPy writes for the same formula.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include "bench/figures/bench_figures.h"
#include "bench/formula/formula_bench_texts.h"

namespace {

using bench_figures::WithSpread;

// Everything that can make muParser refuse the text (the definitions, SetExpr and one Eval) runs
// inside the try and before the timed loop. A formula it cannot read therefore ends the run
// through FailReference, with the muParser message, instead of being timed.
void MuParserSamples(benchmark::State& state, const std::string& formula) {
  // The parser keeps the address of this x through DefineVar. Assigning x before each Eval changes
  // the input without parsing the text again, so x must outlive every Eval call on the parser.
  double x = 0.0;
  mu::Parser parser;
  try {
    parser.DefineVar("x", &x);
    parser.DefineConst("pi", 3.141592653589793);
    parser.DefineConst("e", 2.718281828459045);
    parser.SetExpr(formula);
    parser.Eval();
  } catch (const mu::Parser::exception_type& e) {
    bench_figures::FailReference(state, "muParser cannot read " + formula + ": " + e.GetMsg());
    return;
  }
  // c cycles from 0 to 999, so x steps through 0, 100, 200 … 99900 and then starts over.
  // Successive Evals see different inputs, not one repeated value.
  int c = 0;
  for (auto _ : state) {
    x = c * 100.0;
    // DoNotOptimize keeps the result in use, so the timed evaluation cannot be dropped as dead
    // code.
    benchmark::DoNotOptimize(parser.Eval());
    c = (c + 1) % 1000;
  }
  // The formula text becomes the run's label. It is set after the loop, as is RecordLoad, so
  // neither is part of the timed iterations.
  state.SetLabel(formula);
  bench_figures::RecordLoad(state);
}

void BM_PositionSample_muParser(benchmark::State& s) {
  MuParserSamples(s, bench_texts::Position());
}
void BM_VelocitySample_muParser(benchmark::State& s) {
  MuParserSamples(s, bench_texts::Velocity());
}
void BM_AccelerationSample_muParser(benchmark::State& s) {
  MuParserSamples(s, bench_texts::Acceleration());
}
void BM_VelocitySample_muParserClean(benchmark::State& s) {
  MuParserSamples(s, bench_texts::CleanVelocity());
}
void BM_AccelerationSample_muParserClean(benchmark::State& s) {
  MuParserSamples(s, bench_texts::CleanAcceleration());
}

// All five runs register with the same WithSpread settings, so the raw and the clean texts are
// timed alike.
BENCHMARK(BM_PositionSample_muParser)->Apply(WithSpread);
BENCHMARK(BM_VelocitySample_muParser)->Apply(WithSpread);
BENCHMARK(BM_AccelerationSample_muParser)->Apply(WithSpread);
BENCHMARK(BM_VelocitySample_muParserClean)->Apply(WithSpread);
BENCHMARK(BM_AccelerationSample_muParserClean)->Apply(WithSpread);

}  // namespace
