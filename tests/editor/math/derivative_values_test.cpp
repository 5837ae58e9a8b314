// The editor plots velocity and acceleration from derivative texts, so those texts must have the
// right values wherever the formula is smooth. Each formula goes the editor's way (normalise with
// tidying, derive, derive again) and both derivatives are compared, point by point, with
// derivatives estimated numerically from the formula's own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "editor/math/formula.h"
#include "tests/editor/math/formula_corpus.h"

namespace {

struct Estimate {
  double first = 0.0;
  double second = 0.0;
};

// Central differences with one Richardson step (error of order h^4).
bool EstimateWithStep(const std::string& formula, double x, double h, Estimate& estimate) {
  double f0, fp, fm, fp2, fm2;
  if (!ValueAt(formula, x, f0) || !ValueAt(formula, x + h, fp) || !ValueAt(formula, x - h, fm) ||
      !ValueAt(formula, x + h / 2, fp2) || !ValueAt(formula, x - h / 2, fm2)) {
    return false;
  }
  const double c1 = (fp - fm) / (2 * h);
  const double c2 = (fp2 - fm2) / h;
  const double s1 = (fp - 2 * f0 + fm) / (h * h);
  const double s2 = (fp2 - 2 * f0 + fm2) / (h * h / 4);
  estimate.first = (4 * c2 - c1) / 3;
  estimate.second = (4 * s2 - s1) / 3;
  return true;
}

bool Close(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// A numeric estimate is trusted only where two step sizes agree: away from kinks, poles and
// domain edges.
bool Estimate2(const std::string& formula, double x, Estimate& estimate) {
  const double h = 2e-3 * std::max(1.0, std::fabs(x));
  Estimate coarse, fine;
  if (!EstimateWithStep(formula, x, h, coarse) || !EstimateWithStep(formula, x, h / 2, fine))
    return false;
  if (!Close(coarse.first, fine.first, 1e-7) || !Close(coarse.second, fine.second, 1e-5))
    return false;
  // Where the value dwarfs x (cot(pi) + x) the differences lose x altogether.
  double value = 0.0;
  ValueAt(formula, x, value);
  if (std::fabs(value) > 1e8 || std::fabs(fine.first) > 1e7 || std::fabs(fine.second) > 1e7)
    return false;
  estimate = fine;
  return true;
}

const double kPoints[] = {-2.3, -1.7, -1.15, -0.55, -0.2, 0.15, 0.45, 0.8, 1.3, 2.1, 2.9, 3.7};

// True when some call or group of the formula is infinite, huge or tiny but not 0 at x, or is
// flat around x although it holds x (tanh(7*x) is exactly 1 from x = 2.8 on; sign(x)): overflow,
// underflow and such plateaus leave 0/0 or a root of 0 in a derivative that no text can avoid.
bool HasExtremeParts(const std::string& formula, double x) {
  for (std::size_t open = formula.find('('); open != std::string::npos;
       open = formula.find('(', open + 1)) {
    int depth = 0;
    std::size_t close = open;
    for (; close < formula.size(); ++close) {
      if (formula[close] == '(') ++depth;
      if (formula[close] == ')' && --depth == 0) break;
    }
    std::size_t start = open;
    while (start > 0 && std::isalnum(static_cast<unsigned char>(formula[start - 1]))) --start;
    if (close >= formula.size()) continue;
    const std::string part = formula.substr(start, close + 1 - start);
    double v = 0.0, before = 0.0, after = 0.0;
    if (EvaluateFormula(Substitute(part, x), v) != kFormulaOk) continue;
    if (!std::isfinite(v) || std::fabs(v) > 1e100 || (v != 0.0 && std::fabs(v) < 1e-100))
      return true;
    if (part.find('x') != std::string::npos && ValueAt(part, x - 1e-3, before) &&
        ValueAt(part, x + 1e-3, after) && before == v && after == v) {
      return true;
    }
  }
  return false;
}

struct Checked {
  int points = 0;  // points where the formula was smooth enough to compare
  std::vector<std::string> faults;
};

// Compares one formula; returns the faults found (empty when every derivative value is right).
// The derivatives are compared with the slopes of the folded formula they are taken from; the
// folded formula is compared with the typed one separately, allowing for its six-decimal
// constants.
void CheckFormula(const std::string& formula, Checked& checked) {
  int code = kFormulaOk;
  const std::string f1 = NormaliseFormula(formula, 1, code);
  if (code != kFormulaOk) return;  // not a formula of x the editor could draw
  const std::string d1 = DifferentiateFormula(f1, 1, code);
  const std::string d2 = DifferentiateFormula(d1, 1, code);
  const std::string d1Raw = DifferentiateFormula(f1, 0);
  const std::string d2Raw = DifferentiateFormula(d1, 0);
  for (double x : kPoints) {
    Estimate estimate;
    double position = 0.0;
    if (!Estimate2(f1, x, estimate) || !ValueAt(formula, x, position) || HasExtremeParts(f1, x))
      continue;
    ++checked.points;
    std::ostringstream fault;
    fault.precision(10);
    auto report = [&](const char* what, const std::string& text, double want, double tolerance) {
      double got = 0.0;
      const int c = EvaluateFormula(Substitute(text, x), got);
      if (c != kFormulaOk) {
        fault << "  " << what << " = " << text << " -> " << ErrorText(c) << " (want " << want
              << ")\n";
      } else if (!Close(got, want, tolerance)) {
        fault << "  " << what << " = " << text << " -> " << got << " (want " << want << ")\n";
      }
    };
    // Constants folded to six decimals move the value by about 1e-6 of the slope's scale.
    report("folded", f1, position, 1e-4 * std::max(1.0, std::fabs(estimate.first)));
    report("d1", d1, estimate.first, 1e-4);
    // Exponents written to six decimals (x^pi -> pi*x^2.141593) weigh more in the second
    // derivative.
    report("d2", d2, estimate.second, 1e-3);
    // The untidied texts tell whether a fault lies in a rule or in the tidying.
    report("d1 untidied", d1Raw, estimate.first, 1e-4);
    report("d2 untidied", d2Raw, estimate.second, 1e-3);
    if (!fault.str().empty()) {
      checked.faults.push_back(formula + " at x = " + std::to_string(x) + "\n" + fault.str());
      return;  // one point is enough to show the fault
    }
  }
}

void ExpectNoFaults(const Checked& checked) {
  std::string shown;
  for (std::size_t i = 0; i < checked.faults.size() && i < 40; ++i) shown += checked.faults[i];
  EXPECT_TRUE(checked.faults.empty())
      << checked.faults.size() << " formulas with wrong derivative values:\n"
      << shown;
}

TEST(DerivativeValues, EveryFunctionOperatorAndSignForm) {
  Checked checked;
  for (const std::string& f : kDerivativeFormulas) CheckFormula(f, checked);
  EXPECT_GT(checked.points, 1000);
  ExpectNoFaults(checked);
}

TEST(DerivativeValues, GeneratedFormulas) {
  FormulaGenerator generator(20240607);
  Checked checked;
  for (int i = 0; i < 2500; ++i) CheckFormula(generator.Expression(1 + i % 3), checked);
  EXPECT_GT(checked.points, 5000);
  ExpectNoFaults(checked);
}

}  // namespace
