// Time of one draw: the samples to save plus the three plot series.
#include <benchmark/benchmark.h>

#include "bench/editor/lagrange_points.h"
#include "bench/figures/bench_figures.h"
#include "editor/generation/formula_sampling.h"
#include "editor/generation/plot_fill.h"
#include "editor/generation/trajectory_csv.h"
#include "editor/generation/trajectory_generation.h"

namespace {

using bench_figures::RecordLoad;
using bench_figures::WithSpread;

const std::vector<qlx::KeyPoint> kDefaultKeyPoints = {{0, 0},         {1000, 10000},  {3000, 10000},
                                                      {5000, -10000}, {7000, -10000}, {10000, 0}};

// The plots of the editor window, filled as a draw fills them.
struct Plots {
  qlx::CurveModel pos, vel, acc;

  void Fill(const qlx::GeneratedTrajectory& g) {
    qlx::ResetPlot(pos, qlx::kPositionCurve);
    qlx::ResetPlot(vel, qlx::kVelocityCurve);
    qlx::ResetPlot(acc, qlx::kAccelerationCurve);
    qlx::AddSeries(pos, qlx::kPositionCurve, g.pos);
    qlx::AddSeries(vel, qlx::kVelocityCurve, g.vel);
    qlx::AddSeries(acc, qlx::kAccelerationCurve, g.acc);
  }
};

void DrawKeyPoints(benchmark::State& state, qlx::InterpolationKind kind) {
  const int n = static_cast<int>(state.range(0));
  qlx::GeneratedTrajectory out;
  Plots plots;
  for (auto _ : state) {
    qlx::GenerateFromKeyPoints(kind, kDefaultKeyPoints, 100, n, out);
    plots.Fill(out);
    benchmark::DoNotOptimize(plots.pos.yMax);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RecordLoad(state);
}

// The function page's initial formula: position, velocity and acceleration passes.
void BM_DrawFormula(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qlx::GeneratedTrajectory out;
  Plots plots;
  for (auto _ : state) {
    qlx::GenerateFromFormula("30000*sin(2*pi*x/10000)", 100, n, out);
    plots.Fill(out);
    benchmark::DoNotOptimize(plots.pos.yMax);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RecordLoad(state);
}
BENCHMARK(BM_DrawFormula)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(WithSpread);

// What `plotwick --formula ... --csv` does inside the process: each sample made and its line of
// the table written as it comes (here the lines are only counted, in pieces as the file gets them).
void BM_DrawFormulaTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string piece;
  for (auto _ : state) {
    const auto stream = qlx::FormulaSampleStream("30000*sin(2*pi*x/10000)", 100, n);
    std::size_t bytes = 0;
    for (int c = 0; c < n; ++c) {
      const qlx::Sample s = stream->Next();
      qlx::AppendTrajectoryCsvLine(piece, c * 100.0, s.position, s.velocity, s.acceleration);
      if (piece.size() >= 65536) bytes += piece.size(), piece.clear();
    }
    bytes += piece.size();
    piece.clear();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RecordLoad(state);
}
BENCHMARK(BM_DrawFormulaTable)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(WithSpread);

void BM_DrawLinear(benchmark::State& s) { DrawKeyPoints(s, qlx::InterpolationKind::Linear); }
void BM_DrawSpline(benchmark::State& s) { DrawKeyPoints(s, qlx::InterpolationKind::CubicSpline); }

BENCHMARK(BM_DrawLinear)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(WithSpread);
BENCHMARK(BM_DrawSpline)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(WithSpread);

// A Lagrange draw of 2000 samples (positions, velocities, accelerations and their series, no
// plots) through n key points spread over a span of ms: what SciPy's BarycentricInterpolator
// is measured against (bench/editor/lagrange_scipy.py). Over 10 s the single-precision form
// overflows from about a dozen key points and the double form makes every sample; over 0.1 s
// 20 key points keep the single-precision form.
void BM_DrawLagrange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double span = static_cast<double>(state.range(1));
  const std::vector<qlx::KeyPoint> points = bench_points::ChebyshevKeyPoints(n, span);
  qlx::GeneratedTrajectory out;
  for (auto _ : state) {
    qlx::GenerateFromKeyPoints(qlx::InterpolationKind::Lagrange, points,
                               bench_points::LagrangePeriod(span), bench_points::kLagrangeSamples,
                               out);
    benchmark::DoNotOptimize(out.samples.positions.data());
  }
  state.SetItemsProcessed(state.iterations() * bench_points::kLagrangeSamples);
  RecordLoad(state);
}
BENCHMARK(BM_DrawLagrange)
    ->ArgNames({"points", "span_ms"})
    ->Args({20, 10'000})
    ->Args({20, 100})
    ->Args({1000, 10'000})
    ->Unit(benchmark::kMillisecond)
    ->Apply(WithSpread);

// The default key points of the page, as a draw of the window makes them.
void BM_DrawLagrangeDefault(benchmark::State& s) {
  DrawKeyPoints(s, qlx::InterpolationKind::Lagrange);
}
BENCHMARK(BM_DrawLagrangeDefault)->Arg(10'000)->Unit(benchmark::kMillisecond)->Apply(WithSpread);

}  // namespace

int main(int argc, char** argv) { return bench_figures::RunAll(argc, argv); }
