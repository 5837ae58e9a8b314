#include "editor/generation/key_point_sampling.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "editor/generation/lagrange.h"
#include "editor/generation/periodic_spline.h"

namespace qlx {

namespace {

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Key points are numbered from 1, as the grid's columns are.
std::string Ordinal(std::size_t k) { return std::to_string(k + 1); }

double SampleTime(long long c, double T) { return static_cast<double>(c) * T; }

// One sample at time t, in the file's lists and in the three plots.
void AppendSample(GeneratedTrajectory& out, float t, float pos, float vel, float acc) {
  out.samples.positions.push_back(pos);
  out.samples.velocities.push_back(vel);
  out.accelerations.push_back(acc);
  out.pos.push_back({t, pos});
  out.vel.push_back({t, vel});
  out.acc.push_back({t, acc});
}

void CheckFinite(const std::vector<KeyPoint>& points) {
  for (std::size_t k = 0; k < points.size(); ++k)
    if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y))
      throw TrajectoryError("key point " + Ordinal(k) + " is not a finite number");
}

void SampleLinear(const std::vector<KeyPoint>& p, double T, int N, GeneratedTrajectory& out) {
  const std::size_t n = p.size();
  for (const KeyPoint& k : p) out.pos.push_back({k.x, k.y});
  if (n < 2) throw TrajectoryError("linear interpolation needs at least two key points");

  // Velocity staircase. An interval of zero width would have an infinite step; it gets none.
  for (std::size_t k = 1; k < n; ++k) {
    const float dx = p[k].x - p[k - 1].x;
    if (dx == 0.0f) continue;
    const float s = (p[k].y - p[k - 1].y) / dx;
    out.vel.push_back({p[k - 1].x, s});
    out.vel.push_back({p[k].x, s});
  }
  out.vel.push_back({p[n - 1].x, 0.0f});
  for (const KeyPoint& k : p) out.acc.push_back({k.x, 0.0f});

  // One line per interval of nonzero width; each remembers its interval, so the search
  // below tests the line against the key points it joins.
  struct Line {
    double slope;
    double intercept;
    std::size_t from;
  };
  std::vector<Line> lines;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const float dx = p[k + 1].x - p[k].x;
    const float dy = p[k + 1].y - p[k].y;
    if (dx == 0.0f) continue;
    const double s = static_cast<double>(dy) / static_cast<double>(dx);
    lines.push_back({s, static_cast<double>(p[k].y) - s * static_cast<double>(p[k].x), k});
  }
  if (lines.empty())
    throw TrajectoryError("linear interpolation needs two key points with different x");

  for (int c = 0; c < N; ++c) {
    const double t = SampleTime(c, T);
    // Before the first key point, after the last, or between unordered key points that
    // match no interval: the last line.
    std::size_t i = lines.size() - 1;
    for (std::size_t j = 0; j + 1 < lines.size(); ++j) {
      const std::size_t k = lines[j].from;
      if (static_cast<double>(p[k].x) <= t && t < static_cast<double>(p[k + 1].x)) {
        i = j;
        break;
      }
    }
    out.samples.positions.push_back(static_cast<float>(lines[i].slope * t + lines[i].intercept));
    out.samples.velocities.push_back(static_cast<float>(lines[i].slope));
    out.accelerations.push_back(0.0f);  // straight lines do not accelerate
  }
}

void SampleSpline(const std::vector<KeyPoint>& p, double T, int N, GeneratedTrajectory& out) {
  const std::size_t n = p.size();
  if (n < 2) throw TrajectoryError("spline interpolation needs at least two key points");
  for (std::size_t k = 0; k + 1 < n; ++k)
    if (!(p[k + 1].x > p[k].x))
      throw TrajectoryError(
          "spline interpolation needs x increasing from key point to key point: key point " +
          Ordinal(k + 1) + " (x = " + Num(p[k + 1].x) + ") does not come after key point " +
          Ordinal(k) + " (x = " + Num(p[k].x) + ")");

  std::vector<double> x(n);
  std::vector<double> y(n);
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = p[k].x;
    y[k] = p[k].y;
  }
  const std::vector<double> m = PeriodicSplineSlopes(x, y);

  for (int c = 0; c < N; ++c) {
    const double t = SampleTime(c, T);
    const SplineValue v = EvaluatePeriodicSpline(x, y, m, t);
    AppendSample(out, static_cast<float>(t), static_cast<float>(v.position),
                 static_cast<float>(v.velocity), static_cast<float>(v.acceleration));
  }
}

void SampleLagrange(const std::vector<KeyPoint>& p, double T, int N, GeneratedTrajectory& out) {
  const std::size_t n = p.size();
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = k + 1; i < n; ++i)
      if (p[i].x == p[k].x)
        throw TrajectoryError(
            "Lagrange interpolation needs a different x for every key point: key points " +
            Ordinal(k) + " and " + Ordinal(i) + " both have x = " + Num(p[k].x));
  if (T == 0.0)
    throw TrajectoryError(
        "Lagrange interpolation needs a period other than 0 "
        "(its velocity is the change over one period)");

  std::vector<float> x(n);
  std::vector<float> y(n);
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = p[k].x;
    y[k] = p[k].y;
  }
  const auto valueAt = [&](std::size_t c) {
    return LagrangeValue(x, y, static_cast<float>(SampleTime(static_cast<long long>(c), T)));
  };

  // Values at samples 0 .. N+1: the velocity is a forward difference, and the acceleration
  // of the last sample needs the velocity one period after it.
  std::vector<float> value(static_cast<std::size_t>(N) + 2);
  for (std::size_t c = 0; c < value.size(); ++c) value[c] = valueAt(c);
  std::vector<double> velocity(static_cast<std::size_t>(N) + 1);
  for (std::size_t c = 0; c < velocity.size(); ++c)
    velocity[c] = (static_cast<double>(value[c + 1]) - static_cast<double>(value[c])) / T;

  for (int c = 0; c < N; ++c) {
    const auto i = static_cast<std::size_t>(c);
    AppendSample(out, static_cast<float>(SampleTime(c, T)), value[i],
                 static_cast<float>(velocity[i]),
                 static_cast<float>((velocity[i + 1] - velocity[i]) / T));
  }
}

}  // namespace

void SampleKeyPoints(InterpolationKind kind, const std::vector<KeyPoint>& points, double T, int N,
                     GeneratedTrajectory& out) {
  if (N < 0) N = 0;
  switch (kind) {
    case InterpolationKind::Linear:
      CheckFinite(points);
      SampleLinear(points, T, N, out);
      break;
    case InterpolationKind::CubicSpline:
      CheckFinite(points);
      SampleSpline(points, T, N, out);
      break;
    case InterpolationKind::Lagrange:
      CheckFinite(points);
      SampleLagrange(points, T, N, out);
      break;
  }
}

}  // namespace qlx
