/*
 * Checks a draw's inputs against the header's limits, throwing TrajectoryError with a message that
 * names both the value and the limit. It also gives one-line English warnings for inputs that
 * still draw. The checks are independent of one another.
 */
#include "editor/generation/input_limits.h"

#include <cmath>
#include <cstdio>

#include "editor/generation/trajectory_types.h"
#include "editor/math/formula.h"

namespace qlx {

namespace {

// With "%.15g", a limit prints in full digits (1e6 as 1000000, 2e9 as 2000000000), and a period
// such as 0.1 prints as 0.1.
std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

}  // namespace

void CheckSampleCount(int count) {
  if (count <= kMaxSampleCount) return;
  throw TrajectoryError("the point count " + std::to_string(count) + " is more than " +
                        std::to_string(kMaxSampleCount) + ", the most a draw makes");
}

void CheckPeriod(double periodMs) {
  // The magnitude is compared, so negative periods share the bound: -5 passes and -2e6 throws. A
  // NaN fails the comparison and so throws.
  if (std::fabs(periodMs) <= kMaxPeriodMs) return;
  throw TrajectoryError("the period " + Number(periodMs) + " ms is beyond " + Number(kMaxPeriodMs) +
                        " ms, the longest a draw takes");
}

void CheckKeyPointCount(std::size_t keyPoints, int sampleCount) {
  if (keyPoints > kMaxKeyPoints)
    throw TrajectoryError(std::to_string(keyPoints) + " key points are more than " +
                          std::to_string(kMaxKeyPoints) + ", the most a draw takes");
  // The product is formed in double because 20,000 key points times 10 million samples would
  // overflow an int. At 20,000 key points, 100,001 samples gives 2.00002e9 and throws.
  const double work = static_cast<double>(keyPoints) * static_cast<double>(sampleCount);
  if (work > kMaxKeyPointWork)
    throw TrajectoryError(std::to_string(keyPoints) + " key points at " +
                          std::to_string(sampleCount) +
                          " samples are too much work: key points times samples may be at most " +
                          Number(kMaxKeyPointWork) + " (take fewer samples or key points)");
}

void CheckFormulaLength(std::string_view formula) {
  if (formula.size() <= kMaxFormulaLength) return;
  throw TrajectoryError("the formula has " + std::to_string(formula.size()) +
                        " characters, more than " + std::to_string(kMaxFormulaLength) +
                        ", the most the formula engine reads");
}

bool FormulaIsEmpty(std::string_view formula) {
  // The engine drops spaces before it reads anything.
  return formula.find_first_not_of(' ') == std::string_view::npos;
}

std::string PeriodWarning(double periodMs) {
  // Exact comparison: -0.0 equals 0.0, so a period of -0 gets this message, not the negative one.
  if (periodMs == 0.0)
    return "the period is 0: every sample falls at t = 0 ms, so the trajectory stands still";
  if (periodMs < 0.0)
    return "the period is negative (" + Number(periodMs) +
           " ms): the samples run backwards in time from 0, and a position of 0 at the first "
           "sample (t = -0) is written -0";
  return {};
}

}  // namespace qlx
