#include "editor/generation/periodic_spline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qlx {

std::vector<double> PeriodicSplineSlopes(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = x.size();
  std::vector<double> h(n - 1);
  std::vector<double> d(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = x[k + 1] - x[k];
    d[k] = (y[k + 1] - y[k]) / h[k];
  }
  // Interval -1 is the last interval: the spline wraps around.
  const auto interval = [&](std::ptrdiff_t k) {
    return static_cast<std::size_t>(k < 0 ? k + static_cast<std::ptrdiff_t>(n - 1) : k);
  };

  std::vector<double> alpha(n, 0.0);
  std::vector<double> beta(n, 0.0);
  for (std::size_t j = 1; j < n; ++j) {
    const std::size_t before = interval(static_cast<std::ptrdiff_t>(j) - 2);
    const std::size_t after = j - 1;
    alpha[j] = h[before] / (h[before] + h[after]);
    beta[j] = 3.0 * ((1.0 - alpha[j]) * d[before] + alpha[j] * d[after]);
  }

  // Cyclic elimination: forward sweep, back substitution, then the closing unknown.
  std::vector<double> c(n, 0.0);
  std::vector<double> q(n, 0.0);
  std::vector<double> r(n, 0.0);
  q[0] = 1.0;
  q[n - 1] = 1.0;
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const double u = 2.0 + (1.0 - alpha[j]) * c[j - 1];
    c[j] = -alpha[j] / u;
    q[j] = (alpha[j] - 1.0) * q[j - 1] / u;
    r[j] = (beta[j] - (1.0 - alpha[j]) * r[j - 1]) / u;
  }
  for (std::size_t j = n - 2; j >= 1; --j) {
    q[j] = c[j] * q[j + 1] + q[j];
    r[j] = c[j] * r[j + 1] + r[j];
  }

  std::vector<double> m(n, 0.0);
  const double a = alpha[n - 1];
  m[n - 2] =
      (beta[n - 1] - a * r[1] - (1.0 - a) * r[n - 2]) / ((1.0 - a) * q[n - 2] + a * q[1] + 2.0);
  for (std::size_t k = 0; k + 3 <= n; ++k) m[k] = q[k + 1] * m[n - 2] + r[k + 1];
  m[n - 1] = m[0];
  return m;
}

namespace {

// Wraps t into [x0, xl) with period xl - x0. A remainder instead of repeated subtraction,
// so a time far from the key points cannot keep the loop going for ever.
double WrapTime(double t, double x0, double xl) {
  if (t < xl && t >= x0) return t;
  const double span = xl - x0;
  double r = std::fmod(t - x0, span);
  if (r < 0) r += span;
  double w = x0 + r;
  if (w >= xl) w -= span;
  if (w < x0) w = x0;
  return w;
}

}  // namespace

SplineValue EvaluatePeriodicSpline(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> m, double t) {
  const std::size_t n = x.size();
  t = WrapTime(t, x[0], x[n - 1]);

  // First interval whose right end is >= t; a time on a key point stays in the interval
  // that ends there.
  const auto it = std::lower_bound(x.begin() + 1, x.end() - 1, t);
  const auto i = static_cast<std::size_t>(it - (x.begin() + 1));

  const double h = x[i + 1] - x[i];
  const double a = (x[i + 1] - t) / h;
  const double b = (t - x[i]) / h;
  const double a2 = a * a, a3 = a2 * a;
  const double b2 = b * b, b3 = b2 * b;

  SplineValue v;
  v.position = (3 * a2 - 2 * a3) * y[i] + h * (a2 - a3) * m[i] + (3 * b2 - 2 * b3) * y[i + 1] -
               h * (b2 - b3) * m[i + 1];
  v.velocity = 6 * (a2 - a) * y[i] / h + (3 * a2 - 2 * a) * m[i] - 6 * (b2 - b) * y[i + 1] / h +
               (3 * b2 - 2 * b) * m[i + 1];
  v.acceleration = (6 - 12 * a) * y[i] / (h * h) + (2 - 6 * a) * m[i] / h +
                   (6 - 12 * b) * y[i + 1] / (h * h) - (2 - 6 * b) * m[i + 1] / h;
  return v;
}

}  // namespace qlx
