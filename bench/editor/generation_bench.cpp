// Time of one draw: the samples to save plus the three plot series.
#include "editor/generation/formula_sampling.h"
#include "editor/generation/plot_fill.h"
#include "editor/generation/trajectory_csv.h"
#include "editor/generation/trajectory_generation.h"

#include <benchmark/benchmark.h>

namespace {

const std::vector<qlx::KeyPoint> kDefaultKeyPoints = {{0, 0},         {1000, 10000},  {3000, 10000},
                                                      {5000, -10000}, {7000, -10000}, {10000, 0}};

// The plots of the editor window, filled as a draw fills them.
struct Plots {
  qlx::CCurveModel pos, vel, acc;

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
}
BENCHMARK(BM_DrawFormula)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// What `plotwick --formula ... --csv` does inside the process: the draw and the table's text,
// handed on piece by piece as it goes to the file (here the pieces are only counted).
void BM_DrawFormulaTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qlx::GeneratedTrajectory out;
  for (auto _ : state) {
    qlx::GenerateFromFormula("30000*sin(2*pi*x/10000)", 100, n, out);
    std::size_t bytes = 0;
    qlx::WriteTrajectoryCsv(out, [&bytes](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawFormulaTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_DrawLinear(benchmark::State& s) { DrawKeyPoints(s, qlx::InterpolationKind::Linear); }
void BM_DrawSpline(benchmark::State& s) { DrawKeyPoints(s, qlx::InterpolationKind::CubicSpline); }
void BM_DrawLagrange(benchmark::State& s) { DrawKeyPoints(s, qlx::InterpolationKind::Lagrange); }

BENCHMARK(BM_DrawLinear)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLagrange)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
