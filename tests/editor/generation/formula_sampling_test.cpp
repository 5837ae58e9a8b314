/*
 * Checks how a trajectory is drawn from a formula. GenerateFromFormula samples the formula count
 * times, spaced by period, and fills positions, velocities, accelerations and plot series. On the
 * first failing sample it throws TrajectoryError and leaves samples and plots empty.
 * TrajectoryFileText turns the samples into file text in relative or absolute mode. A reference
 * draw that writes each time into the text and evaluates it holds the compiled draw to the same
 * floats and file bytes.
 */
#include "editor/generation/formula_sampling.h"
#include "editor/generation/sample_inputs.h"
#include "editor/generation/trajectory_file.h"

#include <gtest/gtest.h>

#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"
#include "editor/math/formula_reference.h"

#include <cmath>
#include <string>

namespace qlx {
namespace {

// Returns the exception text, or an empty string when the draw succeeds. out is left as the draw
// left it, so the caller can inspect it.
std::string ErrorOf(const std::string& formula, double period, int count,
                    GeneratedTrajectory& out) {
  try {
    GenerateFromFormula(formula, period, count, out);
  } catch (const TrajectoryError& e) {
    return e.what();
  }
  return {};
}

TEST(FormulaDraw, TenTimesX) {
  GeneratedTrajectory g;
  // These give a period of 100 and 3 samples, at t = 0, 100 and 200. Positions are 10*t = 0, 1000,
  // 2000; the velocity is the derivative, 10; the acceleration is 0.
  GenerateFromFormula("10*x", PeriodFromText("100"), SampleCountFromText("3"), g);
  EXPECT_EQ(g.samples.positions, (std::vector<float>{0, 1000, 2000}));
  EXPECT_EQ(g.samples.velocities, (std::vector<float>{10, 10, 10}));
  EXPECT_EQ(g.accelerations, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(g.pos, (PlotSeries{{0, 0}, {100, 1000}, {200, 2000}}));
  EXPECT_EQ(g.vel, (PlotSeries{{0, 10}, {100, 10}, {200, 10}}));
  // The header line is the count and period text as given, and lines end in CRLF. Each row is
  // position;velocity. Relative mode writes each step from the previous position (0, 1000, 1000);
  // absolute mode writes the positions themselves.
  EXPECT_EQ(TrajectoryFileText(g.samples, MotionMode::Relative, "3", "100"),
            "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n");
  EXPECT_EQ(TrajectoryFileText(g.samples, MotionMode::Absolute, "3", "100"),
            "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n");
}

TEST(FormulaDraw, InitialFormula) {
  GeneratedTrajectory g;
  // Worked values: the velocity at 0 is 30000*2π/10000 ≈ 18.85. The position at t = 100 is 30000
  // sin(0.0628) ≈ 1883.72. Sample 25 is at t = 2500, a quarter of the period, where the sine peaks
  // at 30000.
  GenerateFromFormula("30000*sin(2*pi*x/10000)", 100, 100, g);
  ASSERT_EQ(g.samples.positions.size(), 100u);
  ASSERT_EQ(g.accelerations.size(), 100u);
  EXPECT_EQ(g.samples.positions[0], 0);
  EXPECT_NEAR(g.samples.velocities[0], 18.85, 0.005);
  EXPECT_NEAR(g.samples.positions[1], 1883.72, 0.01);
  EXPECT_NEAR(g.samples.positions[25], 30000, 1e-3);
  // Second derivative: -30000 (2 pi / 10000)^2 sin(...).
  const double w = 2 * M_PI / 10000;
  EXPECT_NEAR(g.accelerations[25], -30000 * w * w, 1e-6);
  // File rows are rounded to whole numbers (18.85 → 19, 1883.72 → 1884). The first two rows agree
  // in both modes because the first step starts from 0.
  for (MotionMode mode : {MotionMode::Relative, MotionMode::Absolute}) {
    const std::string text = TrajectoryFileText(g.samples, mode, "100", "100");
    const std::string head = "100;100\r\n0;19\r\n1884;19\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
  }
}

// With period 100 and 10 samples, times run from 0 to 900. Errors name the kind of failure, the
// word and its 1-based character, the time of the first failing sample where the failure depends
// on time, and which formula failed. sqrt(x-250) already fails at t = 0, where its argument is
// -250. ln(300-x) fails at t = 300, where its argument reaches 0.
TEST(FormulaDraw, EvaluatorErrorsNameTheFirstFailingSample) {
  const struct {
    const char* formula;
    const char* error;
  } cases[] = {
      {"X*2",
       "Not numeric: \"X\" at character 1 is not a number; the time is a lower-case x (position: "
       "X*2)"},
      {"2*x+y",
       "Not numeric: \"y\" at character 5 is not a number, a constant or x (position: 2*x+y)"},
      {"sin(x", "Not numeric: \"(\" at character 4 is never closed (position: sin(x)"},
      {"1/(x-200)",
       "Divide by zero at t = 200 ms: \"/\" at character 2 divides by 0 (position: 1/(x-200))"},
      {"sqrt(x-250)",
       "Invalid argument at t = 0 ms: sqrt at character 1 is undefined for -250 (position: "
       "sqrt(x-250))"},
      {"ln(300-x)",
       "Invalid argument at t = 300 ms: ln at character 1 is undefined for 0 (position: "
       "ln(300-x))"},
  };
  for (const auto& c : cases) {
    GeneratedTrajectory g;
    EXPECT_EQ(ErrorOf(c.formula, 100, 10, g), c.error);
    EXPECT_TRUE(g.samples.positions.empty());
    EXPECT_TRUE(g.pos.empty());
  }
  // The position is fine everywhere, its derivative is not at t = 200.
  GeneratedTrajectory g;
  // The engine writes the derivative of abs(x-200) as (x-200)/abs(x-200), which divides by zero at
  // t = 200, so the error names the velocity.
  EXPECT_EQ(ErrorOf("abs(x-200)", 100, 10, g),
            "Divide by zero at t = 200 ms: \"/\" at character 8 divides by 0 (velocity: "
            "(x-200)/abs(x-200))");
  EXPECT_TRUE(g.samples.positions.empty());
  EXPECT_TRUE(g.pos.empty());
}

TEST(FormulaDraw, ValuesBeyondFloatAreRefused) {
  GeneratedTrajectory g;
  // At t = 300, 10^30 still fits in a float. At t = 400, 10^40 is beyond the largest float and
  // becomes inf.
  EXPECT_EQ(ErrorOf("10^(x/10)", 100, 5, g),
            "the position at t = 400 ms is not a finite number (inf)");
  EXPECT_TRUE(g.samples.positions.empty());
}

TEST(FormulaDraw, PeriodWithoutANumberPutsEverySampleAtZero) {
  GeneratedTrajectory g;
  // As the plot point at time 0 shows, the text "abc" yields a period of 0. Every sample then sits
  // at t = 0, where the formula gives sin(0)+5 = 5.
  GenerateFromFormula("30000*sin(2*pi*x/10000)+5", PeriodFromText("abc"), 4, g);
  EXPECT_EQ(g.samples.positions, (std::vector<float>(4, 5.0f)));
  EXPECT_EQ(g.pos[3], (PlotPoint{0, 5}));
}

// The draw as it was: every sample writes its time into the text and evaluates that.
void GenerateByText(const std::string& formula, double period, int count,
                    GeneratedTrajectory& out) {
  // The output is cleared so a reused object starts empty. The acceleration is the derivative of
  // the velocity text, which is itself the derivative of the normalised formula.
  out.Clear();
  out.period = period;
  const std::string velocity = DifferentiateFormula(NormaliseFormula(formula, 1), 1);
  const std::string acceleration = DifferentiateFormula(velocity, 1);
  for (int c = 0; c < count; ++c) {
    const double t = static_cast<double>(c) * period;
    double p = 0.0, v = 0.0, a = 0.0;
    // An ASSERT failing inside this void helper only returns from the helper, leaving the output
    // partly filled.
    ASSERT_EQ(EvaluateFormulaText(SubstituteTime(formula, t), p), 0) << formula << " at " << t;
    ASSERT_EQ(EvaluateFormulaText(SubstituteTime(velocity, t), v), 0) << velocity << " at " << t;
    ASSERT_EQ(EvaluateFormulaText(SubstituteTime(acceleration, t), a), 0)
        << acceleration << " at " << t;
    out.samples.positions.push_back(static_cast<float>(p));
    out.samples.velocities.push_back(static_cast<float>(v));
    out.accelerations.push_back(static_cast<float>(a));
  }
}

// Reading each text once must not change a single saved byte.
TEST(FormulaDraw, SamplesAndFilesAreThoseOfTheTextDraw) {
  // The draws cover 20000 samples, fractional periods and many functions (powers, trig, exp, sqrt,
  // abs, % and hyperbolic). EXPECT_EQ on float vectors then requires results that are equal bit
  // for bit.
  const struct {
    const char* formula;
    double period;
    int count;
  } draws[] = {
      {"30000*sin(2*pi*x/10000)", 100, 20000},
      {"30000*sin(2*pi*x/10000)", 0.1, 3000},
      {"10*x^3+8*x^2+5*x+11", 1, 2000},
      {"1000*sin(x/100)*cos(x/300)-x/7", 2.5, 3000},
      {"e^(x/1000)+x^2/1000-sqrt(x+1)", 13.3, 3000},
      {"atan(x/500)*1000+abs(x-450.5)+x%7", 1, 2000},
      {"100*tanh(x/1000)^3*cosh(x/2000)", 5, 3000},
  };
  for (const auto& d : draws) {
    GeneratedTrajectory compiled;
    GenerateFromFormula(d.formula, d.period, d.count, compiled);
    GeneratedTrajectory text;
    GenerateByText(d.formula, d.period, d.count, text);
    EXPECT_EQ(compiled.samples.positions, text.samples.positions) << d.formula;
    EXPECT_EQ(compiled.samples.velocities, text.samples.velocities) << d.formula;
    EXPECT_EQ(compiled.accelerations, text.accelerations) << d.formula;
    for (MotionMode mode : {MotionMode::Relative, MotionMode::Absolute}) {
      // Both sides get the same header texts, so any difference can only come from the sample
      // rows.
      EXPECT_EQ(TrajectoryFileText(compiled.samples, mode, "n", "T"),
                TrajectoryFileText(text.samples, mode, "n", "T"))
          << d.formula;
    }
  }
}

// A negative period reaches negative times from the window: the position is now the formula's
// value there (3-x^2 at -1 was read as 3--1^2 = 4).
TEST(FormulaDraw, NegativeTimesGiveTheFormulasValue) {
  GeneratedTrajectory g;
  // A period of -1 gives times 0, -1 and -2. 3-x^2 is 3, 2, -1 there; the velocity -2x is 0, 2, 4;
  // the acceleration is -2 throughout.
  GenerateFromFormula("3-x^2", -1, 3, g);
  EXPECT_EQ(g.samples.positions, (std::vector<float>{3, 2, -1}));
  EXPECT_EQ(g.samples.velocities, (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(g.accelerations, (std::vector<float>{-2, -2, -2}));
}

}  // namespace
}  // namespace qlx
