// The yardstick: muParser evaluating the same three texts, parsed once, at the same times.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include "bench/formula/formula_bench_texts.h"

namespace {

void MuParserSamples(benchmark::State& state, const std::string& formula) {
  double x = 0.0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.DefineConst("pi", 3.141592653589793);
  parser.DefineConst("e", 2.718281828459045);
  parser.SetExpr(formula);
  int c = 0;
  for (auto _ : state) {
    x = c * 100.0;
    benchmark::DoNotOptimize(parser.Eval());
    c = (c + 1) % 1000;
  }
  state.SetLabel(formula);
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

BENCHMARK(BM_PositionSample_muParser);
BENCHMARK(BM_VelocitySample_muParser);
BENCHMARK(BM_AccelerationSample_muParser);

}  // namespace
