#include "editor/generation/key_point_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numeric>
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

double SampleTime(long long c, double period) { return static_cast<double>(c) * period; }

void CheckFinite(const std::vector<KeyPoint>& points) {
  for (std::size_t k = 0; k < points.size(); ++k)
    if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y))
      throw TrajectoryError("key point " + Ordinal(k) + " is not a finite number");
}

// The samples of every method come in order and are checked as they come, as the draw's final
// check would find them: position, velocity, then acceleration of each sample in turn.
class CheckedStream : public SampleStream {
 public:
  CheckedStream(double period, int count) : period_(period), count_(count) {}

  Sample Next() final {
    const Sample s = Make(c_);
    const double t = SampleTime(c_, period_);
    if (!std::isfinite(s.position)) throw TrajectoryError(PositionMessage(t, s.position));
    if (!std::isfinite(s.velocity))
      throw TrajectoryError(NonFiniteSampleMessage("velocity", t, s.velocity));
    if (!std::isfinite(s.acceleration))
      throw TrajectoryError(NonFiniteSampleMessage("acceleration", t, s.acceleration));
    ++c_;
    return s;
  }

  void ThrowDrawFailure() final {
    while (c_ < count_) Next();
  }

 protected:
  virtual Sample Make(long long c) = 0;
  virtual std::string PositionMessage(double t, float position) const {
    return NonFiniteSampleMessage("position", t, position);
  }
  double period_;
  int count_;

 private:
  long long c_ = 0;
};

class LinearStream final : public CheckedStream {
 public:
  LinearStream(const std::vector<KeyPoint>& p, double period, int count)
      : CheckedStream(period, count), p_(p) {
    // One line per interval of nonzero width; each remembers its interval, so the search tests
    // the line against the key points it joins.
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
      const float dx = p[k + 1].x - p[k].x;
      const float dy = p[k + 1].y - p[k].y;
      if (dx == 0.0f) continue;
      const double s = static_cast<double>(dy) / static_cast<double>(dx);
      lines_.push_back({s, static_cast<double>(p[k].y) - s * static_cast<double>(p[k].x), k});
    }
    if (lines_.empty())
      throw TrajectoryError("linear interpolation needs two key points with different x");
    ordered_ = std::is_sorted(p.begin(), p.end(),
                              [](const KeyPoint& a, const KeyPoint& b) { return a.x < b.x; });
  }

 private:
  struct Line {
    double slope;
    double intercept;
    std::size_t from;
  };

  // The first line whose interval holds t; before the first key point, after the last, or
  // between unordered key points that match no interval: the last line.
  std::size_t LineAt(double t) const {
    const std::size_t last = lines_.size() - 1;
    if (ordered_) {
      // The intervals follow one another without overlapping: at most one holds t.
      const auto after = std::upper_bound(
          lines_.begin(), lines_.end(), t,
          [this](double time, const Line& l) { return time < static_cast<double>(p_[l.from].x); });
      if (after == lines_.begin()) return last;
      const auto j = static_cast<std::size_t>(after - lines_.begin()) - 1;
      return j < last && t < static_cast<double>(p_[lines_[j].from + 1].x) ? j : last;
    }
    for (std::size_t j = 0; j < last; ++j) {
      const std::size_t k = lines_[j].from;
      if (static_cast<double>(p_[k].x) <= t && t < static_cast<double>(p_[k + 1].x)) return j;
    }
    return last;
  }

  Sample Make(long long c) override {
    const double t = SampleTime(c, period_);
    const Line& line = lines_[LineAt(t)];
    // Straight lines do not accelerate.
    return {static_cast<float>(line.slope * t + line.intercept), static_cast<float>(line.slope),
            0.0f};
  }

  const std::vector<KeyPoint>& p_;
  std::vector<Line> lines_;
  bool ordered_ = false;
};

class SplineStream final : public CheckedStream {
 public:
  SplineStream(const std::vector<KeyPoint>& p, double period, int count)
      : CheckedStream(period, count) {
    const std::size_t n = p.size();
    if (n < 2) throw TrajectoryError("spline interpolation needs at least two key points");
    for (std::size_t k = 0; k + 1 < n; ++k)
      if (!(p[k + 1].x > p[k].x))
        throw TrajectoryError(
            "spline interpolation needs x increasing from key point to key point: key point " +
            Ordinal(k + 1) + " (x = " + Num(p[k + 1].x) + ") does not come after key point " +
            Ordinal(k) + " (x = " + Num(p[k].x) + ")");
    for (const KeyPoint& k : p) {
      x_.push_back(k.x);
      y_.push_back(k.y);
    }
    m_ = PeriodicSplineSlopes(x_, y_);
  }

 private:
  Sample Make(long long c) override {
    const SplineValue v = EvaluatePeriodicSpline(x_, y_, m_, SampleTime(c, period_));
    return {static_cast<float>(v.position), static_cast<float>(v.velocity),
            static_cast<float>(v.acceleration)};
  }

  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> m_;
};

// Two key points with the same x, named by the first such pair in the order of the grid.
void CheckDistinctX(const std::vector<KeyPoint>& p) {
  std::vector<std::size_t> order(p.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&p](std::size_t a, std::size_t b) {
    return p[a].x < p[b].x || (p[a].x == p[b].x && a < b);
  });
  std::size_t first = p.size();
  std::size_t second = p.size();
  for (std::size_t j = 0; j + 1 < order.size(); ++j) {
    // Within a run of equal x the indices ascend: its first two are the run's pair.
    const bool startsRun = j == 0 || p[order[j - 1]].x != p[order[j]].x;
    if (startsRun && p[order[j + 1]].x == p[order[j]].x && order[j] < first) {
      first = order[j];
      second = order[j + 1];
    }
  }
  if (first < p.size())
    throw TrajectoryError(
        "Lagrange interpolation needs a different x for every key point: key points " +
        Ordinal(first) + " and " + Ordinal(second) + " both have x = " + Num(p[first].x));
}

// The key points, once they are known to make a Lagrange draw.
const std::vector<KeyPoint>& Checked(const std::vector<KeyPoint>& p, double period) {
  CheckDistinctX(p);
  if (period == 0.0)
    throw TrajectoryError(
        "Lagrange interpolation needs a period other than 0 "
        "(its velocity is the change over one period)");
  return p;
}

std::vector<float> Xs(const std::vector<KeyPoint>& p) {
  std::vector<float> x;
  for (const KeyPoint& k : p) x.push_back(k.x);
  return x;
}

std::vector<float> Ys(const std::vector<KeyPoint>& p) {
  std::vector<float> y;
  for (const KeyPoint& k : p) y.push_back(k.y);
  return y;
}

// Values at the sample times as single-precision times, as the written method takes them. The
// velocity is a forward difference, and the acceleration of the last sample needs the velocity
// one period after it: values up to sample N+1. They are made a block at a time.
class LagrangeStream final : public CheckedStream {
 public:
  LagrangeStream(const std::vector<KeyPoint>& p, double period, int count)
      : CheckedStream(period, count), polynomial_(Xs(Checked(p, period)), Ys(p)) {}

 private:
  static constexpr long long kChunk = 1024;

  float Tau(long long c) const { return static_cast<float>(SampleTime(c, period_)); }

  float ValueAt(long long c) {
    if (c < first_ || c >= first_ + static_cast<long long>(values_.size())) {
      // The next block starts at c and holds two values more than it moves on, for the
      // differences of its last samples.
      first_ = c;
      const long long count =
          std::min<long long>(kChunk + 2, static_cast<long long>(count_) + 2 - c);
      times_.resize(static_cast<std::size_t>(count));
      values_.resize(static_cast<std::size_t>(count));
      for (long long i = 0; i < count; ++i) times_[static_cast<std::size_t>(i)] = Tau(c + i);
      polynomial_.Values(times_.data(), times_.size(), values_.data());
    }
    return values_[static_cast<std::size_t>(c - first_)];
  }

  Sample Make(long long c) override {
    const float p0 = ValueAt(c);
    const float p1 = ValueAt(c + 1);
    const float p2 = ValueAt(c + 2);
    const double v0 = (static_cast<double>(p1) - static_cast<double>(p0)) / period_;
    const double v1 = (static_cast<double>(p2) - static_cast<double>(p1)) / period_;
    return {p0, static_cast<float>(v0), static_cast<float>((v1 - v0) / period_)};
  }

  // Says when the polynomial itself is finite but beyond what a sample holds.
  std::string PositionMessage(double t, float position) const override {
    std::string message = NonFiniteSampleMessage("position", t, position);
    const double value = polynomial_.DoubleValue(static_cast<float>(t));
    if (std::isfinite(value)) {
      char detail[160];
      std::snprintf(detail, sizeof detail,
                    ": the Lagrange polynomial reaches %g there, beyond the largest "
                    "single-precision number",
                    value);
      message += detail;
    }
    return message;
  }

  LagrangePolynomial polynomial_;
  long long first_ = 0;
  std::vector<float> times_;
  std::vector<float> values_;
};

}  // namespace

std::unique_ptr<SampleStream> KeyPointSampleStream(InterpolationKind kind,
                                                   const std::vector<KeyPoint>& points,
                                                   double period, int count) {
  if (count < 0) count = 0;
  switch (kind) {
    case InterpolationKind::Linear:
      CheckFinite(points);
      if (points.size() < 2)
        throw TrajectoryError("linear interpolation needs at least two key points");
      return std::make_unique<LinearStream>(points, period, count);
    case InterpolationKind::CubicSpline:
      CheckFinite(points);
      return std::make_unique<SplineStream>(points, period, count);
    case InterpolationKind::Lagrange:
      CheckFinite(points);
      return std::make_unique<LagrangeStream>(points, period, count);
  }
  return nullptr;
}

void SampleKeyPoints(InterpolationKind kind, const std::vector<KeyPoint>& points, double period,
                     int count, GeneratedTrajectory& out) {
  if (count < 0) count = 0;
  if (kind == InterpolationKind::Linear) {
    // The plots show the key points themselves; filled before the method's own checks.
    CheckFinite(points);
    const std::vector<KeyPoint>& p = points;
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
  }
  const std::unique_ptr<SampleStream> stream = KeyPointSampleStream(kind, points, period, count);
  if (!stream) return;
  const bool plotsSamples = kind != InterpolationKind::Linear;
  const auto n = static_cast<std::size_t>(count);
  out.samples.positions.reserve(n);
  out.samples.velocities.reserve(n);
  out.accelerations.reserve(n);
  try {
    for (int c = 0; c < count; ++c) {
      const Sample s = stream->Next();
      out.samples.positions.push_back(s.position);
      out.samples.velocities.push_back(s.velocity);
      out.accelerations.push_back(s.acceleration);
      if (!plotsSamples) continue;
      const auto t = static_cast<float>(SampleTime(c, period));
      out.pos.push_back({t, s.position});
      out.vel.push_back({t, s.velocity});
      out.acc.push_back({t, s.acceleration});
    }
  } catch (const TrajectoryError&) {
    // No unusable samples remain.
    out.Clear();
    throw;
  }
}

}  // namespace qlx
