// Periodic cubic spline through key points: first and second derivatives are continuous
// everywhere, including across the wrap from the last key point back to the first.
#pragma once

#include <span>
#include <vector>

namespace qlx {

struct SplineValue {
  double position = 0.0;
  double velocity = 0.0;
  double acceleration = 0.0;
};

// Node slopes m_0 .. m_{n-1} (m_{n-1} == m_0). Needs n >= 2 and strictly increasing x;
// callers check that first (as SampleSpline does).
std::vector<double> PeriodicSplineSlopes(std::span<const double> x, std::span<const double> y);

// Value at time t; t is first wrapped into [x_0, x_{n-1}) with period x_{n-1} - x_0.
SplineValue EvaluatePeriodicSpline(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> m, double t);

}  // namespace qlx
