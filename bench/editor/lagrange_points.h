// The key points of the Lagrange benchmarks: n points spread over [0, span] ms as Chebyshev
// points are (closer together towards the ends, where a polynomial through many points stays
// usable), at the positions of 10000*sin(2*pi*x/span). bench/editor/lagrange_scipy.py makes the
// same single-precision points with the same double steps (Python's math calls the same libm).
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "editor/generation/trajectory_types.h"

namespace bench_points {

inline std::vector<qlx::KeyPoint> ChebyshevKeyPoints(int n, double span) {
  std::vector<qlx::KeyPoint> points;
  const double pi = std::numbers::pi;
  for (int k = 0; k < n; ++k) {
    const double x = span / 2.0 - span / 2.0 * std::cos(pi * k / (n - 1));
    const auto xf = static_cast<float>(x);
    const double y = 10000.0 * std::sin(2.0 * pi * static_cast<double>(xf) / span);
    points.push_back({xf, static_cast<float>(y)});
  }
  return points;
}

// 2000 samples over the span.
inline constexpr int kLagrangeSamples = 2000;
inline double LagrangePeriod(double span) { return span / kLagrangeSamples; }

}  // namespace bench_points
