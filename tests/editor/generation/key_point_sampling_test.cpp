/*
 * Checks how trajectories are drawn from key points by linear, periodic cubic spline and Lagrange
 * interpolation. GenerateFromKeyPoints samples count times, spaced by period, and fills sample
 * vectors and plot series. When it refuses the input it throws TrajectoryError and leaves no
 * samples. The underlying pieces are also called directly: PeriodicSplineSlopes and
 * EvaluatePeriodicSpline, LagrangeValue and LagrangePolynomial for the single- and
 * double-precision forms, and ResetPlot and AddSeries, which load a draw into a CurveModel.
 */
#include "editor/generation/key_point_sampling.h"
#include "editor/generation/lagrange.h"
#include "editor/generation/periodic_spline.h"
#include "editor/generation/plot_fill.h"
#include "editor/generation/trajectory_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace qlx {
namespace {

// The curve rises to 10000 by x = 1000, holds until 3000, falls to -10000 by 5000, holds until
// 7000, and returns to 0 at 10000. That span matches 100 samples at 100 ms.
const std::vector<KeyPoint> kDefaultKeyPoints = {{0, 0},         {1000, 10000},  {3000, 10000},
                                                 {5000, -10000}, {7000, -10000}, {10000, 0}};

GeneratedTrajectory Draw(InterpolationKind kind, const std::vector<KeyPoint>& points, double period,
                         int count) {
  GeneratedTrajectory out;
  GenerateFromKeyPoints(kind, points, period, count, out);
  return out;
}

// Takes out by reference so a test can see what a refused draw left in it.
std::string ErrorOf(InterpolationKind kind, const std::vector<KeyPoint>& points, double period,
                    int count, GeneratedTrajectory& out) {
  try {
    GenerateFromKeyPoints(kind, points, period, count, out);
  } catch (const TrajectoryError& e) {
    return e.what();
  }
  return {};
}

TEST(Linear, DefaultKeyPoints) {
  const GeneratedTrajectory g = Draw(InterpolationKind::Linear, kDefaultKeyPoints, 100, 100);
  ASSERT_EQ(g.samples.positions.size(), 100u);
  ASSERT_EQ(g.samples.velocities.size(), 100u);
  // Sample 5 (t = 500) is halfway up the first line: 5000, with slope 10000/1000 = 10. Sample 99
  // (t = 9900) is on the line from (7000, -10000) to (10000, 0): slope 3.333, value -10000 +
  // 2900*3.333 ≈ -333.33.
  EXPECT_FLOAT_EQ(g.samples.positions[5], 5000);
  EXPECT_FLOAT_EQ(g.samples.velocities[5], 10);
  EXPECT_FLOAT_EQ(g.samples.positions[20], 10000);
  EXPECT_FLOAT_EQ(g.samples.velocities[20], 0);
  EXPECT_NEAR(g.samples.positions[99], -333.33, 0.01);
  EXPECT_NEAR(g.samples.velocities[99], 3.3333, 1e-4);

  // The plots show the key points, not the samples.
  ASSERT_EQ(g.pos.size(), 6u);
  EXPECT_EQ(g.pos[3], (PlotPoint{5000, -10000}));
  const float third = 10000.0f / 3000.0f;
  // A staircase: each line's slope is held from its start x to its end x, then drops to 0 at the
  // key point. That is five lines at two points each plus the closing point, 11 in all.
  const PlotSeries vel = {{0, 10},       {1000, 10},     {1000, 0}, {3000, 0},
                          {3000, -10},   {5000, -10},    {5000, 0}, {7000, 0},
                          {7000, third}, {10000, third}, {10000, 0}};
  EXPECT_EQ(g.vel, vel);
  EXPECT_EQ(g.acc, (PlotSeries{{0, 0}, {1000, 0}, {3000, 0}, {5000, 0}, {7000, 0}, {10000, 0}}));
}

TEST(Linear, TimesOutsideTheKeyPointsTakeTheLastLine) {
  // t = 0 lies before the first key point, yet gets 1000 and slope 0 from the last line extended
  // back. Sample 15 (t = 1500) lies on the first line: 500, with slope 1.
  const GeneratedTrajectory g =
      Draw(InterpolationKind::Linear, {{1000, 0}, {2000, 1000}, {3000, 1000}}, 100, 40);
  EXPECT_FLOAT_EQ(g.samples.positions[0], 1000);
  EXPECT_FLOAT_EQ(g.samples.velocities[0], 0);
  EXPECT_FLOAT_EQ(g.samples.positions[15], 500);
  EXPECT_FLOAT_EQ(g.samples.velocities[15], 1);
}

TEST(Linear, EqualConsecutiveXUsesTheLineOfTheMatchingInterval) {
  // The first interval has zero width and no line; a sample inside the second interval
  // must still use the second interval's line, not the third's.
  const std::vector<KeyPoint> p = {{0, 0}, {0, 500}, {1000, 1000}, {2000, 3000}, {3000, 3000}};
  // Samples fall at t = 0, 500, …, 2500. At t = 0 the second interval's line (slope 0.5) gives
  // 500. At t = 1000 the third line (slope 2) takes over. From 2000 on the flat last line gives
  // 3000.
  const GeneratedTrajectory g = Draw(InterpolationKind::Linear, p, 500, 6);
  EXPECT_EQ(g.samples.positions, (std::vector<float>{500, 750, 1000, 2000, 3000, 3000}));
  EXPECT_EQ(g.samples.velocities, (std::vector<float>{0.5f, 0.5f, 2, 2, 0, 0}));
  // No infinite staircase step for the vertical jump.
  for (const PlotPoint& v : g.vel) EXPECT_TRUE(std::isfinite(v.y));
  // Three lines with non-zero width at two points each, plus the closing point, give 7; the
  // zero-width interval adds none.
  EXPECT_EQ(g.vel.size(), 7u);
}

TEST(Linear, RefusedInputsKeepWhatThePlotsAlreadyHad) {
  GeneratedTrajectory g;
  // A single key point is refused, yet the position plot already shows it.
  EXPECT_NE(ErrorOf(InterpolationKind::Linear, {{5, 7}}, 100, 10, g), "");
  EXPECT_EQ(g.pos, (PlotSeries{{5, 7}}));
  EXPECT_TRUE(g.samples.positions.empty());

  // Three key points at the same x are refused after the plots are filled: three position points,
  // a single velocity point and three acceleration points.
  EXPECT_NE(ErrorOf(InterpolationKind::Linear, {{5, 7}, {5, 8}, {5, 9}}, 100, 10, g), "");
  EXPECT_EQ(g.pos.size(), 3u);
  EXPECT_EQ(g.vel, (PlotSeries{{5, 0}}));
  EXPECT_EQ(g.acc.size(), 3u);
  EXPECT_TRUE(g.samples.positions.empty());
}

TEST(Spline, DefaultKeyPointSlopes) {
  std::vector<double> x, y;
  for (const KeyPoint& k : kDefaultKeyPoints) {
    x.push_back(k.x);
    y.push_back(k.y);
  }
  // The slopes wrap, so the first and last are equal; y[0] and y[5] are both 0.
  const std::vector<double> m = PeriodicSplineSlopes(x, y);
  const double expected[] = {9.1423, 8.2996, -8.0824, -5.9700, 1.9625, 9.1423};
  ASSERT_EQ(m.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m[k], expected[k], 5e-5) << k;
  EXPECT_EQ(m[5], m[0]);

  const SplineValue at500 = EvaluatePeriodicSpline(x, y, m, 500);
  EXPECT_NEAR(at500.position, 5105.34, 0.01);
  EXPECT_NEAR(at500.velocity, 10.6395, 1e-4);
  EXPECT_NEAR(EvaluatePeriodicSpline(x, y, m, 2000).position, 14095.51, 0.01);
  for (double t : {0.0, 10000.0}) {
    const SplineValue v = EvaluatePeriodicSpline(x, y, m, t);
    EXPECT_NEAR(v.position, 0, 1e-9) << t;
    EXPECT_NEAR(v.velocity, 9.1423, 1e-4) << t;
  }
  // Times are wrapped into one period of 10000, so 10500 gives exactly the values at 500, and
  // -9500 gives nearly the same.
  const SplineValue at10500 = EvaluatePeriodicSpline(x, y, m, 10500);
  EXPECT_DOUBLE_EQ(at10500.position, at500.position);
  EXPECT_DOUBLE_EQ(at10500.velocity, at500.velocity);
  // Far from the key points in either direction the wrap still ends.
  EXPECT_TRUE(std::isfinite(EvaluatePeriodicSpline(x, y, m, 1e300).position));
  EXPECT_NEAR(EvaluatePeriodicSpline(x, y, m, -9500).position, at500.position, 1e-6);
}

TEST(Spline, DrawOfDefaultKeyPoints) {
  // Unlike the linear draw, the spline's plots hold the samples themselves, at their times.
  const GeneratedTrajectory g = Draw(InterpolationKind::CubicSpline, kDefaultKeyPoints, 100, 100);
  ASSERT_EQ(g.samples.positions.size(), 100u);
  EXPECT_NEAR(g.samples.positions[5], 5105.34, 0.01);
  EXPECT_NEAR(g.samples.velocities[5], 10.6395, 1e-4);
  EXPECT_NEAR(g.samples.positions[20], 14095.51, 0.01);
  ASSERT_EQ(g.pos.size(), 100u);
  EXPECT_EQ(g.pos[5], (PlotPoint{500, g.samples.positions[5]}));
  EXPECT_EQ(g.vel[5].y, g.samples.velocities[5]);
  EXPECT_EQ(g.acc[5].y, g.accelerations[5]);
}

TEST(Spline, TwoKeyPointsGiveASawtooth) {
  const GeneratedTrajectory g = Draw(InterpolationKind::CubicSpline, {{0, 0}, {10, 5}}, 1, 13);
  for (int c = 0; c < 10; ++c) EXPECT_NEAR(g.samples.positions[c], 0.5 * c, 1e-6) << c;
  EXPECT_NEAR(g.samples.positions[10], 0, 1e-6);
  EXPECT_NEAR(g.samples.positions[12], 1, 1e-6);
  for (float v : g.samples.velocities) EXPECT_NEAR(v, 0.5, 1e-6);
}

TEST(Spline, RefusesKeyPointsItCannotJoin) {
  struct Case {
    std::vector<KeyPoint> points;
    const char* expected;
  };
  // Key point numbers in the messages are 1-based. x must rise strictly, so an equal x is refused
  // as well as a falling one.
  const Case cases[] = {
      {{{0, 0}}, "spline interpolation needs at least two key points"},
      {{{0, 0}, {1000, 5}, {1000, 6}},
       "spline interpolation needs x increasing from key point to key point: key point 3 (x = "
       "1000) does not come "
       "after key point 2 (x = 1000)"},
      {{{0, 0}, {1000, 5}, {500, 6}},
       "spline interpolation needs x increasing from key point to key point: key point 3 (x = 500) "
       "does not come "
       "after key point 2 (x = 1000)"},
  };
  for (const Case& c : cases) {
    GeneratedTrajectory g;
    EXPECT_EQ(ErrorOf(InterpolationKind::CubicSpline, c.points, 100, 10, g), c.expected);
    EXPECT_TRUE(g.samples.positions.empty());
    EXPECT_TRUE(g.pos.empty());
  }
}

TEST(Lagrange, DefaultKeyPoints) {
  std::vector<float> x, y;
  for (const KeyPoint& k : kDefaultKeyPoints) {
    x.push_back(k.x);
    y.push_back(k.y);
  }
  EXPECT_NEAR(LagrangeValue(x, y, 500), 5273.06, 0.01);
  EXPECT_NEAR(LagrangeValue(x, y, 2000), 14222.2, 0.1);

  const GeneratedTrajectory g = Draw(InterpolationKind::Lagrange, kDefaultKeyPoints, 100, 100);
  ASSERT_EQ(g.samples.positions.size(), 100u);
  // Positions are the float LagrangeValue exactly. The velocity is the forward difference (p(t+T)
  // - p(t))/T, taken in double from the float values and then cast. The acceleration is the
  // forward difference of those velocities.
  EXPECT_EQ(g.samples.positions[5], LagrangeValue(x, y, 500));
  const double v5 = (double(LagrangeValue(x, y, 600)) - double(LagrangeValue(x, y, 500))) / 100;
  const double v6 = (double(LagrangeValue(x, y, 700)) - double(LagrangeValue(x, y, 600))) / 100;
  EXPECT_EQ(g.samples.velocities[5], static_cast<float>(v5));
  EXPECT_EQ(g.acc[5], (PlotPoint{500, static_cast<float>((v6 - v5) / 100)}));
  // The last sample's acceleration looks one period past the end.
  const double v99 = (double(LagrangeValue(x, y, 10000)) - double(LagrangeValue(x, y, 9900))) / 100;
  const double v100 =
      (double(LagrangeValue(x, y, 10100)) - double(LagrangeValue(x, y, 10000))) / 100;
  EXPECT_EQ(g.accelerations[99], static_cast<float>((v100 - v99) / 100));
}

TEST(Lagrange, OneKeyPointIsConstant) {
  // A single key point gives a constant polynomial: 7 at every sample, with velocity 0.
  const GeneratedTrajectory g = Draw(InterpolationKind::Lagrange, {{250, 7}}, 100, 5);
  EXPECT_EQ(g.samples.positions, (std::vector<float>(5, 7.0f)));
  EXPECT_EQ(g.samples.velocities, (std::vector<float>(5, 0.0f)));
}

TEST(Lagrange, RefusesEqualXAndZeroPeriod) {
  GeneratedTrajectory g;
  // Equal x values are named by their 1-based key point numbers. A period of 0 is refused as well.
  EXPECT_EQ(ErrorOf(InterpolationKind::Lagrange, {{0, 0}, {10, 1}, {0, 2}}, 100, 5, g),
            "Lagrange interpolation needs a different x for every key point: key points 1 and 3 "
            "both have x = 0");
  EXPECT_TRUE(g.samples.positions.empty());
  EXPECT_NE(ErrorOf(InterpolationKind::Lagrange, kDefaultKeyPoints, 0, 5, g), "");
  EXPECT_TRUE(g.samples.positions.empty());
}

// Key points on a known curve, spread over 0 .. span ms as Chebyshev points are: a polynomial
// through many of them stays close to the curve.
std::vector<KeyPoint> SineKeyPoints(int n, double span) {
  std::vector<KeyPoint> points;
  for (int k = 0; k < n; ++k) {
    // x_k = span/2·(1 - cos(πk/(n-1))) runs from 0 to span and crowds toward both ends; y is a
    // full sine period over the span.
    const auto x = static_cast<float>(span / 2 - span / 2 * std::cos(M_PI * k / (n - 1)));
    points.push_back({x, static_cast<float>(10000 * std::sin(2 * M_PI * x / span))});
  }
  return points;
}

// Over seconds (x in ms) the single-precision products overflow from about a dozen key points,
// where the draw used to fail "not a finite number"; the polynomial itself is finite and drawn.
TEST(Lagrange, WhereTheSinglePrecisionFormOverflowsThePolynomialIsDrawn) {
  // 13 key points of x^2/1000 over 6 s: the polynomial through them is x^2/1000.
  std::vector<KeyPoint> parabola;
  // x = 500k and y = 250k², which is (500k)²/1000 = x²/1000, so the polynomial is exactly that
  // parabola.
  for (int k = 0; k <= 12; ++k) parabola.push_back({500.0f * k, 250.0f * k * k});
  const GeneratedTrajectory g = Draw(InterpolationKind::Lagrange, parabola, 100, 61);
  ASSERT_EQ(g.samples.positions.size(), 61u);
  for (int c = 0; c < 61; ++c) {
    const double t = 100.0 * c;
    // The velocity is the forward difference ((t+100)² - t²)/(1000·100) = (2t+100)/1000. The
    // acceleration is 200/1000/100 = 0.002.
    EXPECT_NEAR(g.samples.positions[c], t * t / 1000, 1e-6 * (t * t / 1000) + 1e-6) << t;
    EXPECT_NEAR(g.samples.velocities[c], (2 * t + 100) / 1000, 1e-3) << t;
    EXPECT_NEAR(g.accelerations[c], 0.002, 1e-5) << t;
  }

  // Many key points of a sine: 20 (the single-precision form overflows), 1000 and 2000.
  for (const int n : {20, 1000, 2000}) {
    const GeneratedTrajectory sine =
        Draw(InterpolationKind::Lagrange, SineKeyPoints(n, 10000), 5, 2000);
    ASSERT_EQ(sine.samples.positions.size(), 2000u) << n;
    // Every seventh of the 2000 samples (t = 5c) is checked against the true sine. 20 key points
    // are allowed an error of 2.0; 1000 and 2000 are allowed 0.05.
    for (int c = 0; c < 2000; c += 7)
      EXPECT_NEAR(sine.samples.positions[c], 10000 * std::sin(2 * M_PI * c * 5 / 10000),
                  n == 20 ? 2.0 : 0.05)
          << n << " key points, t = " << c * 5;
  }
}

// Where the single-precision form gives a finite value the draw keeps it, bit for bit (saved
// files stay as they were); only where it overflows does the double form come in.
TEST(Lagrange, KeepsTheSinglePrecisionValuesWhereTheyAreFinite) {
  std::vector<float> x, y;
  std::vector<KeyPoint> points;
  // Key points (k, k²) lie at x = 0 to 15, but samples reach t = 1450. Far past the last key point
  // the float form overflows, so both branches of the check below are taken.
  for (int k = 0; k < 16; ++k) {
    points.push_back({static_cast<float>(k), static_cast<float>(k * k)});
    x.push_back(points.back().x);
    y.push_back(points.back().y);
  }
  const GeneratedTrajectory g = Draw(InterpolationKind::Lagrange, points, 50, 30);
  const LagrangePolynomial polynomial(x, y);
  int written = 0;
  for (int c = 0; c < 30; ++c) {
    const float t = 50.0f * c;
    const float single = LagrangeValue(x, y, t);
    if (std::isfinite(single)) {
      ++written;
      EXPECT_EQ(g.samples.positions[c], single) << t;
    } else {
      EXPECT_EQ(g.samples.positions[c], static_cast<float>(polynomial.DoubleValue(t))) << t;
    }
  }
  // More than 2 and fewer than 30 finite float values show that both the kept single-precision
  // path and the double-precision path were exercised.
  EXPECT_GT(written, 2);
  EXPECT_LT(written, 30);
}

// A polynomial beyond what a sample holds is a failure of its own, named where it first shows.
TEST(Lagrange, APolynomialBeyondSinglePrecisionFailsAtItsFirstSample) {
  GeneratedTrajectory g;
  // Through (1, 0), (2, 3e38), (3, 0): -3e38 (t-1)(t-3), which is -9e38 at t = 0.
  EXPECT_EQ(ErrorOf(InterpolationKind::Lagrange, {{1, 0}, {2, 3e38f}, {3, 0}}, 1, 5, g),
            "the position at t = 0 ms is not a finite number (-inf): the Lagrange polynomial "
            "reaches -9e+38 there, beyond the largest single-precision number");
  EXPECT_TRUE(g.samples.positions.empty());
  // Later, the acceleration of two samples before is the first to show it, as the draw has
  // always checked samples in order: 1e38 t (2-t) is -8e38 at t = 4.
  EXPECT_EQ(ErrorOf(InterpolationKind::Lagrange, {{0, 0}, {1, 1e38f}, {2, 0}}, 1, 10, g),
            "the acceleration at t = 2 ms is not a finite number (-inf)");
}

TEST(Lagrange, EqualXNamesTheFirstPairInGridOrder) {
  GeneratedTrajectory g;
  // Duplicates are x = 5 at key points 1 and 5, and x = 7 at key points 2 and 4. Scanning from key
  // point 1 outward finds 1 and 5 first, although 2 and 4 close earlier.
  EXPECT_EQ(
      ErrorOf(InterpolationKind::Lagrange, {{5, 0}, {7, 1}, {3, 2}, {7, 3}, {5, 4}}, 100, 5, g),
      "Lagrange interpolation needs a different x for every key point: key points 1 and 5 "
      "both have x = 5");
}

TEST(KeyPoints, NothingToDrawAndUnknownMethods) {
  // An empty key point list draws nothing and throws nothing. Kind 3 lies past the three kinds
  // looped over below; it also draws nothing and leaves every plot empty.
  GeneratedTrajectory g = Draw(InterpolationKind::CubicSpline, {}, 100, 100);
  EXPECT_TRUE(g.samples.positions.empty());
  EXPECT_TRUE(g.pos.empty());
  g = Draw(static_cast<InterpolationKind>(3), kDefaultKeyPoints, 100, 100);
  EXPECT_TRUE(g.samples.positions.empty());
  EXPECT_TRUE(g.pos.empty());
  EXPECT_TRUE(g.vel.empty());
}

TEST(KeyPoints, NonFiniteInputsAndResultsAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  for (int kind = 0; kind < 3; ++kind) {
    GeneratedTrajectory g;
    // Every kind refuses an infinite key point, named by its 1-based number.
    EXPECT_EQ(ErrorOf(static_cast<InterpolationKind>(kind), {{0, 0}, {1000, inf}}, 100, 5, g),
              "key point 2 is not a finite number");
  }
  // Finite key points whose samples overflow a float: no samples at all.
  GeneratedTrajectory g;
  // A slope of 3e38 per ms gives 3e40 at t = 100, which becomes inf as a float.
  const std::string e = ErrorOf(InterpolationKind::Linear, {{0, 0}, {1, 3e38f}}, 100, 5, g);
  EXPECT_EQ(e, "the position at t = 100 ms is not a finite number (inf)");
  EXPECT_TRUE(g.samples.positions.empty());
  EXPECT_TRUE(g.pos.empty());
}

TEST(Plots, ResetAndFillFromADraw) {
  const GeneratedTrajectory g = Draw(InterpolationKind::Linear, kDefaultKeyPoints, 100, 100);
  CurveModel plot;
  plot.AddCurve("old");
  plot.AddData("old", -50000, 1e6f);
  // ResetPlot drops the old curve and its far-off data range, leaving one visible curve named
  // "vel".
  ResetPlot(plot, kVelocityCurve);
  ASSERT_EQ(plot.curves.size(), 1u);
  EXPECT_EQ(plot.curves[0]->name, "vel");
  EXPECT_TRUE(plot.curves[0]->visible);
  // The velocity curve is at index 0. The ranges follow the data: x from 0 to 10000, and y at ±11
  // for velocities that span -10 to 10.
  EXPECT_EQ(AddSeries(plot, kVelocityCurve, g.vel), 0u);
  EXPECT_EQ(plot.curves[0]->xValues.size(), g.vel.size());
  EXPECT_FLOAT_EQ(plot.displayXMin, 0);
  EXPECT_FLOAT_EQ(plot.displayXMax, 10000);
  EXPECT_FLOAT_EQ(plot.yMax, 11);
  EXPECT_FLOAT_EQ(plot.yMin, -11);
  // A name the plot does not hold gives the series length, 11 here, not a curve index.
  EXPECT_EQ(AddSeries(plot, "other", g.vel), g.vel.size());
}

}  // namespace
}  // namespace qlx
