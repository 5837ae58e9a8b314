// The largest inputs a draw takes: far beyond any trajectory a drive plays, small enough that a
// draw ends in seconds and fits in memory. Each is checked before anything is sampled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qlx {

// 10 million samples: almost three hours at a 1 ms period.
inline constexpr int kMaxSampleCount = 10'000'000;
// A sample every 1000 s.
inline constexpr double kMaxPeriodMs = 1'000'000.0;
inline constexpr std::size_t kMaxKeyPoints = 20'000;
// Key points times samples: a Lagrange draw (and a linear one of unordered key points) costs
// that many steps.
inline constexpr double kMaxKeyPointWork = 2e9;

// Throw TrajectoryError with a message that names the limit.
void CheckSampleCount(int count);
void CheckPeriod(double periodMs);
void CheckKeyPointCount(std::size_t keyPoints, int sampleCount);
void CheckFormulaLength(std::string_view formula);

// Inputs that still draw as written but are seldom what was meant (an empty formula reads as 0;
// a period of 0 puts every sample at t = 0; a negative one samples backwards in time from 0,
// and its first sample, at t = -0, is often written "-0"). English, one line each; the window
// says the same in its own words.
bool FormulaIsEmpty(std::string_view formula);
std::string PeriodWarning(double periodMs);  // empty when the period is above 0

}  // namespace qlx
