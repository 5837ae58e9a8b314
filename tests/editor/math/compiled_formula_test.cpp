// CompiledFormula against the evaluator that reads the text with x written into it: the same
// double, bit for bit, and the same failure code for every x >= 0; the value itself for x < 0.
//
// QLX_FORMULA_SWEEP=N multiplies the number of generated formulas and times (a long run by hand).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"
#include "editor/math/formula_reference.h"
#include "tests/editor/math/formula_corpus.h"

namespace {

// An unset, non-numeric, zero or negative value gives 1; "5" gives 5.
int SweepFactor() {
  const char* text = std::getenv("QLX_FORMULA_SWEEP");
  const int factor = text != nullptr ? std::atoi(text) : 1;
  return factor > 0 ? factor : 1;
}

struct Outcome {
  int code = kFormulaOk;
  double value = 0.0;
  bool operator==(const Outcome& other) const {
    return code == other.code &&
           (code != kFormulaOk ||
            std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(other.value));
  }
};

// %.17g prints enough digits to tell apart any two doubles, so a difference in the last bit shows
// in the message.
std::string Shown(const Outcome& o) {
  if (o.code != kFormulaOk) return ErrorText(o.code);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", o.value);
  return buffer;
}

// Times from 0 up: tiny ones whose 32 decimals cut digits off, the draw's multiples of a period,
// integers, large values, the largest double, infinity and NaN.
std::vector<double> FixedTimes() {
  // Returned by value, so TimesFor can append its random times to its own copy.
  return {0.0,
          5e-324,
          1e-300,
          1e-20,
          1.2345678901234567e-15,
          9.99e-15,
          1e-14,
          1.0000000000000002e-14,
          3e-10,
          0.001,
          0.1,
          0.25,
          0.3,
          0.5,
          1.0,
          2.0,
          2.5,
          3.0,
          7.0,
          10.0,
          99.9,
          100.0,
          200.0,
          250.0,
          1234.5678,
          2500.0,
          1e6,
          123456789.123,
          4503599627370497.0,
          1e15,
          1e20,
          1e300,
          DBL_MAX,
          std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()};
}

// A deterministic stream of times: the same seed gives the same times on every run, so a failing
// case can be repeated.
class Times {
 public:
  explicit Times(std::uint64_t seed) : state_(seed) {}
  // Random times at every scale, plus sample times c * T of the usual periods.
  double Next() {
    static const double kPeriods[] = {100.0, 0.1, 1.0, 0.001, 7.5, 33.333};
    // Pick(4) gives 0 or 1 a quarter of the time each; 2 and 3 both fall to the default, so half
    // of all times come from the wide-scale branch.
    switch (Pick(4)) {
      case 0: return static_cast<double>(Pick(100000)) * kPeriods[Pick(6)];
      case 1: return static_cast<double>(Pick(1000));
      default: {
        // unit lies in [0, 1) in steps of 2^-30. It is then scaled by 10^k for k from -20 to 19,
        // so Pick(40) = 0 gives a time below 1e-20.
        const double unit = static_cast<double>(Pick(1u << 30)) / (1u << 30);
        return unit * std::pow(10.0, static_cast<int>(Pick(40)) - 20);
      }
    }
  }

 private:
  unsigned Pick(unsigned n) {
    // One step of a 64-bit linear congruential generator, wrapping modulo 2^64. The top bits are
    // used because the low bits of such a generator repeat with short periods.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state_ >> 33) % n);
  }
  std::uint64_t state_;
};

// Gathers results over every formula checked by one test, so the counts and differences cover the
// whole test.
struct Comparison {
  long compared = 0;
  long tooLongAsText = 0;  // the text with x written in passed the length limit
  std::vector<std::string> differences;

  void Check(const std::string& formula, const std::vector<double>& times) {
    const CompiledFormula compiled(formula);
    for (double x : times) {
      const std::string text = SubstituteTime(formula, x);
      Outcome expected;
      // The text evaluator runs even for times skipped below, though its result is then unused.
      expected.code = EvaluateFormulaText(text, expected.value);
      if (text.size() > kMaxFormulaLength) {
        // The limit is on the formula as typed; written-out times no longer count against it.
        ++tooLongAsText;
        continue;
      }
      Outcome got;
      got.code = compiled.Evaluate(x, got.value);
      ++compared;
      // Only the first 30 differences are kept, so a broken build gives a readable message while
      // every comparison is still counted.
      if (!(got == expected) && differences.size() < 30) {
        differences.push_back(formula + " at x = " + TimeText(x) + ": compiled " + Shown(got) +
                              ", text " + Shown(expected));
      }
    }
  }

  // The formula and the texts the draw evaluates for it: folded, first and second derivative.
  void CheckWithDerivatives(const std::string& formula, const std::vector<double>& times) {
    Check(formula, times);
    int code = kFormulaOk;
    // If normalising fails, only the formula as typed has been checked. If the first derivative
    // fails, the folded text is not checked either.
    const std::string folded = NormaliseFormula(formula, 1, code);
    if (code != kFormulaOk) return;
    const std::string d1 = DifferentiateFormula(folded, 1, code);
    if (code != kFormulaOk) return;
    const std::string d2 = DifferentiateFormula(d1, 1, code);
    Check(folded, times);
    Check(d1, times);
    // code here is set by the second derivative; a failure there drops only d2.
    if (code == kFormulaOk) Check(d2, times);
  }

  void ExpectNone() const {
    std::string shown;
    for (const std::string& d : differences) shown += d + "\n";
    // The differences are listed one per line in the failure message.
    EXPECT_TRUE(differences.empty()) << shown;
  }
};

// The fixed times come first and then count random times from the seed, so the same seed always
// gives the same list.
std::vector<double> TimesFor(std::uint64_t seed, int count) {
  std::vector<double> times = FixedTimes();
  Times random(seed);
  for (int i = 0; i < count; ++i) times.push_back(random.Next());
  return times;
}

TEST(CompiledFormula, SameDoublesAsTheTextOnTheTables) {
  // Every table formula is checked at the fixed times plus 40 random times per sweep step.
  const std::vector<double> times = TimesFor(1, 40 * SweepFactor());
  Comparison comparison;
  for (const auto* table : {&kLanguageCases, &kFunctionCases, &kFailureCases}) {
    for (const FormulaCase& c : *table) comparison.CheckWithDerivatives(c.formula, times);
  }
  for (const std::string& formula : kDerivativeFormulas)
    comparison.CheckWithDerivatives(formula, times);
  comparison.ExpectNone();
  // The lower bound guards against the tables or times shrinking until little is compared.
  EXPECT_GT(comparison.compared, 50000);
  std::printf("compared %ld evaluations\n", comparison.compared);
}

// A zero times sin or cos beside another term (what a derivative leaves: 0*cos(u)) is worked out
// only where it can change the double: where the other term is a zero of the other sign, or u is
// not finite.
TEST(CompiledFormula, ZeroTermsKeepEverySignedZeroAndNaN) {
  const std::vector<std::string> formulas = {
      "-sin(x)+0*cos(x)",
      "-sin(x)+(30000*6.283185*0)/10000*(cos((6.283185*x)/10000))",
      "sin(x)-0*cos(x)",
      "-sin(x)-0*cos(x)",
      "-sin(x)+cos(x)*0",
      "-sin(x)+-0*cos(x)",
      "-sin(x)+0*-cos(x)",
      "-sin(x)+0*sin(x)",
      "-x+0*cos(x)",
      "x*0+0*cos(x^400)",
      "sin(x)+0*cos(x^400)",
      "1/(x-x)+0*cos(x)",
      "-sin(x)+0*cos(1/(x-1000))",
      "(-0)+0*cos(x)",
  };
  // At 1000 and above, x^400 overflows to infinity and cos of it is NaN, so the zero term has to
  // carry NaN. 1/(x-x) fails at every time.
  const std::vector<double> times = {0.0, 1.0, 1000.0, 1e100, 1e300, 3.141592653589793};
  Comparison comparison;
  for (const std::string& formula : formulas) comparison.CheckWithDerivatives(formula, times);
  comparison.ExpectNone();
}

TEST(CompiledFormula, SameDoublesAsTheTextOnGeneratedFormulas) {
  const int factor = SweepFactor();
  Comparison comparison;
  // The fixed seed makes the formulas repeatable. The depth cycles 1, 2, 3, 4, and each formula
  // gets its own 12 random times besides the fixed ones.
  FormulaGenerator generator(777);
  for (int i = 0; i < 600 * factor; ++i) {
    comparison.CheckWithDerivatives(generator.Expression(1 + i % 4), TimesFor(1000 + i, 12));
  }
  // TokenSoup texts are checked the same way, each with six random times of its own.
  TokenSoup soup(4242);
  for (int i = 0; i < 4000 * factor; ++i)
    comparison.CheckWithDerivatives(soup.Next(), TimesFor(i, 6));
  comparison.ExpectNone();
  EXPECT_GT(comparison.compared, 100000);
  std::printf("compared %ld evaluations; %ld texts too long once x was written in\n",
              comparison.compared, comparison.tooLongAsText);
}

// EvaluateFormula (read once, evaluate) against the text evaluator on texts without the time.
TEST(CompiledFormula, EvaluateFormulaAgreesWithTheTextEvaluator) {
  std::vector<std::string> texts;
  for (const auto* table : {&kLanguageCases, &kFunctionCases, &kFailureCases}) {
    for (const FormulaCase& c : *table) texts.push_back(c.formula);
  }
  TokenSoup soup(99);
  for (int i = 0; i < 3000 * SweepFactor(); ++i)
    texts.push_back(SubstituteTime(soup.Next(), 0.5 * i));
  // Exactly kMaxFormulaNesting levels, right at the limit.
  texts.push_back(std::string(kMaxFormulaNesting, '(') + "1" +
                  std::string(kMaxFormulaNesting, ')'));
  // A division by zero and a 5000-deep group, in either order: both evaluators must report the
  // same failure when a text holds two.
  texts.push_back("1/0+" + std::string(5000, '(') + "1" + std::string(5000, ')'));
  texts.push_back(std::string(5000, '(') + "1" + std::string(5000, ')') + "+1/0");
  // One character over the length limit.
  texts.push_back(std::string(kMaxFormulaLength + 1, '1'));
  for (const std::string& text : texts) {
    Outcome expected;
    expected.code = EvaluateFormulaText(text, expected.value);
    Outcome got;
    got.code = EvaluateFormula(text, got.value);
    EXPECT_EQ(got, expected) << text.substr(0, 80) << ": " << Shown(got) << " vs "
                             << Shown(expected);
  }
}

// A negative time is a value: the text would have read 3-x^2 at x = -1 as 3--1^2 = 3+1.
TEST(CompiledFormula, NegativeTimeIsAValue) {
  const struct {
    const char* formula;
    double x;
    double value;
  } cases[] = {
      {"3-x^2", -1, 2},  {"3+x^2", -1, 4}, {"-x^2", -2, 4},   {"x^2", -3, 9},
      {"2*x", -1.5, -3}, {"2-x", -1, 3},   {"x^3", -2, -8},   {"10*x^3+8*x^2+5*x+11", -1, 4},
      {"2^x", -1, 0.5},  {"x%3", -7, -1},  {"abs(x)", -4, 4}, {"-x", -0.25, 0.25},
  };
  // Each formula takes x as a negative number, so 3-x^2 at -1 is 3-1 = 2 and not 3+1.
  for (const auto& c : cases) {
    double value = 0.0;
    ASSERT_EQ(CompiledFormula(c.formula).Evaluate(c.x, value), kFormulaOk) << c.formula;
    EXPECT_EQ(value, c.value) << c.formula << " at " << c.x;
  }
  double value = 0.0;
  // A negative base with a non-integer power fails rather than yielding NaN; here -4 with 0.5.
  EXPECT_EQ(CompiledFormula("x^0.5").Evaluate(-4, value), kFormulaInvalidArgument);
  EXPECT_EQ(CompiledFormula("sqrt(x)").Evaluate(-4, value), kFormulaInvalidArgument);

  // Generated formulas at negative times agree with the text where x is put in parentheses.
  FormulaGenerator generator(31);
  long compared = 0;
  for (int i = 0; i < 400 * SweepFactor(); ++i) {
    const std::string formula = generator.Expression(1 + i % 3);
    const CompiledFormula compiled(formula);
    // -0.0 is among the times, so a sign lost on zero would show in the bitwise comparison.
    for (double x : {-0.0, -1e-3, -0.5, -1.0, -2.5, -7.0, -1234.5}) {
      Outcome expected;
      // Substitute rather than SubstituteTime, so the text evaluator reads the negative time as
      // one value.
      expected.code = EvaluateFormulaText(Substitute(formula, x), expected.value);
      Outcome got;
      got.code = compiled.Evaluate(x, got.value);
      ++compared;
      EXPECT_EQ(got, expected) << formula << " at " << x << ": " << Shown(got) << " vs "
                               << Shown(expected);
    }
  }
  EXPECT_GT(compared, 2000);
}

TEST(CompiledFormula, XAmongDigitsReadsAsItsDigits) {
  const struct {
    const char* formula;
    double x;
    const char* result;
  } cases[] = {
      {"2x", 0.5, "20.5"},
      {"2 x", 0.5, "20.5"},
      {"x2", 0.5, "0.5"},
      {"1x5", 12, "112"},
      {"x.5", 3, "3"},
      {"-2x", 1.5, "-21.5"},
      {"xx", 7, "7"},
      {"2x", 0, "20"},
      {"2x", -0.5, "Not numeric"},  // "2-0.5000..." is no number
      {"X", 1, "Not numeric"},
      {"2X", 1, "Not numeric"},
      {"x2y", 1, "Not numeric"},
  };
  for (const auto& c : cases) {
    double value = 0.0;
    const int code = CompiledFormula(c.formula).Evaluate(c.x, value);
    // Failures are compared by their text and values as FormatNumber shows them, so one table
    // holds both.
    EXPECT_EQ(code == kFormulaOk ? FormatNumber(value) : ErrorText(code), c.result)
        << c.formula << " at " << c.x;
  }
  double value = 0.0;
  ASSERT_EQ(CompiledFormula("x").Evaluate(1.2345678901234567e-20, value), kFormulaOk);
  // Thirty-two decimals keep the digits down to 1e-32, which is 13 significant digits here:
  // 1.234567890123e-20.
  EXPECT_EQ(value, 1.234567890123e-20);  // what 32 decimals keep
  // Infinity written as text is no number, so it fails even though the formula is just x.
  EXPECT_EQ(CompiledFormula("x").Evaluate(std::numeric_limits<double>::infinity(), value),
            kFormulaNotNumeric);
  // With Variable::None, x is not the time, so "x" is no number.
  EXPECT_EQ(CompiledFormula("x", CompiledFormula::Variable::None).Evaluate(1, value),
            kFormulaNotNumeric);
}

TEST(CompiledFormula, FailuresNameTheWordAndWhereItStands) {
  const struct {
    const char* formula;
    double x;
    const char* message;
  } cases[] = {
      {"3*y+x", 0, "\"y\" at character 3 is not a number, a constant or x"},
      {"X*2", 0, "\"X\" at character 1 is not a number; the time is a lower-case x"},
      {"2 * foo(x)", 0, "unknown function \"foo\" at character 5"},
      {"sin(x", 0, "\"(\" at character 4 is never closed"},
      {"é+(x", 0, "\"(\" at character 3 is never closed"},  // characters counted, not bytes
      {"(x+1))", 0, "\")\" at character 5 has no \"(\""},  // a call's argument ends at the last ")"
      {"1/(x-200)", 200, "\"/\" at character 2 divides by 0"},
      {"x%0.5", 3, "\"%\" at character 2 has the divisor 0.5, which truncates to 0"},
      {"7 % (x-1)", 1, "\"%\" at character 3 divides by 0"},
      {"sqrt(x-250)", 0, "sqrt at character 1 is undefined for -250"},
      {" -ln(300-x)", 300, "ln at character 3 is undefined for 0"},
      {"(x-8)^(1/3)", 0,
       "\"^\" at character 6 raises the negative -8 to the non-integer power 0.333333"},
      {"atanh(x)", 1, "atanh at character 1 divides by 0 for 1"},
      {"2x", -1, "\"2x\" at character 1 is not a number at x = -1"},
  };
  for (const auto& c : cases) {
    const CompiledFormula formula(c.formula);
    double value = 0.0;
    FormulaFailure failure;
    // The failure carries a position, counted in characters from 1, which Describe turns into the
    // message.
    ASSERT_NE(formula.Evaluate(c.x, value, failure), kFormulaOk) << c.formula;
    EXPECT_EQ(formula.Describe(failure), c.message) << c.formula;
  }
  FormulaFailure failure;
  double value = 0.0;
  CompiledFormula("1/(x-200)").Evaluate(200, value, failure);
  // A division by zero that happens only at this x depends on the time; an unknown word like y
  // fails at every x.
  EXPECT_TRUE(failure.dependsOnTime);
  CompiledFormula("x+y").Evaluate(200, value, failure);
  EXPECT_FALSE(failure.dependsOnTime);
}

TEST(CompiledFormula, LenientReadingsKeepTheirValues) {
  const struct {
    const char* formula;
    double x;
    double value;
  } cases[] = {
      {"(2)3", 0, 2}, {"2 3", 0, 23}, {"x+", 4, 4}, {"2*", 0, 0}, {"x^", 5, 1}, {"sin(x)2", 0, 0},
  };
  for (const auto& c : cases) {
    double value = -1.0;
    // value starts at -1 so a result of 0 proves Evaluate wrote it.
    ASSERT_EQ(CompiledFormula(c.formula).Evaluate(c.x, value), kFormulaOk) << c.formula;
    EXPECT_EQ(value, c.value) << c.formula;
  }
}

TEST(CompiledFormula, HostileNestingFailsWithoutOverflowingTheStack) {
  std::string calls;
  // Three 10000-deep shapes: nested calls, a chain of powers and nested groups. Each must fail
  // with a code rather than recurse until the stack runs out.
  for (int i = 0; i < 10000; ++i) calls += "sin(";
  calls += "x" + std::string(10000, ')');
  std::string powers = "x";
  for (int i = 0; i < 10000; ++i) powers += "^x";
  const std::string groups = std::string(10000, '(') + "x" + std::string(10000, ')');
  double value = 0.0;
  for (const std::string& formula : {groups, calls, powers}) {
    EXPECT_EQ(CompiledFormula(formula).Evaluate(1.0, value), kFormulaNestingTooDeep)
        << formula.substr(0, 12);
  }
  FormulaFailure failure;
  CompiledFormula(groups).Evaluate(1.0, value, failure);
  // The limit is 1000 levels, and the failure points at the 1001st "(", which is character 1001.
  EXPECT_EQ(CompiledFormula(groups).Describe(failure),
            "nested more than 1000 levels deep at character 1001");
  // A run of signs is no nesting: it collapses before anything is read.
  ASSERT_EQ(CompiledFormula(std::string(10000, '-') + "x").Evaluate(2.0, value), kFormulaOk);
  EXPECT_EQ(value, 2.0);
  EXPECT_EQ(CompiledFormula(std::string(kMaxFormulaLength + 1, 'x')).Evaluate(1.0, value),
            kFormulaTooLong);
}

TEST(SubstituteTime, LowerCaseXOnlyWith32Decimals) {
  // Only lower-case x is replaced, always with 32 decimals. X is left as it is.
  EXPECT_EQ(SubstituteTime("x+X*x", 1.5),
            "1.50000000000000000000000000000000+X*1.50000000000000000000000000000000");
  EXPECT_EQ(SubstituteTime("2-x", -100), "2--100.00000000000000000000000000000000");
  // Below 1e-32 every written decimal is 0.
  EXPECT_EQ(SubstituteTime("x", 1e-40), "0.00000000000000000000000000000000");
  EXPECT_EQ(SubstituteTime("5", 3), "5");
  // 0.1 shows the digits of its nearest double, not 0.1 exactly.
  EXPECT_EQ(SubstituteTime("x", 0.1), "0.10000000000000000555111512312578");
}

TEST(TrailingOperator, FindsAnOperatorAtTheEnd) {
  // Returns the index of an operator followed only by spaces, and npos when there is none or the
  // text is empty; "-" alone gives 0.
  EXPECT_EQ(TrailingOperator("2*x+"), 3u);
  EXPECT_EQ(TrailingOperator("2*x ^  "), 4u);
  EXPECT_EQ(TrailingOperator("7%"), 1u);
  EXPECT_EQ(TrailingOperator("2*x"), std::string_view::npos);
  EXPECT_EQ(TrailingOperator("sin(x)"), std::string_view::npos);
  EXPECT_EQ(TrailingOperator(""), std::string_view::npos);
  EXPECT_EQ(TrailingOperator("-"), 0u);
}

}  // namespace
