/*
 * Measures how far each actual reading lies from the commanded polyline, then sums those distances
 * up. PathOf joins the commanded points of 2 or 3 axes into one path. ContourErrors takes each
 * reading's shortest distance to a segment of that path, either over the whole path or only near
 * the reading's point. AnalyseContour turns the distances into a time-weighted RMS and the largest
 * one with its place. The errors must come from the same path that is passed to AnalyseContour,
 * because their segment and point index into its fileLines.
 */
#include "console/analysis/contour_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "console/analysis/time_weights.h"

namespace qlx::analysis {
namespace {

double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Point3 Minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

double DistanceToSegment(const Point3& p, const Point3& a, const Point3& b) {
  const Point3 ab = Minus(b, a);
  const Point3 ap = Minus(p, a);
  const double length2 = Dot(ab, ab);
  // t is the projection of p onto ab as a share of its length, clamped so the nearest point stays
  // on the segment; a zero-length segment uses a. Example: a=(0,0,0), b=(10,0,0), p=(15,3,0) gives
  // t=1.5, clamped to 1, off=(5,3,0) and a distance of sqrt(34), about 5.83.
  const double t = length2 > 0 ? std::clamp(Dot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  const Point3 off = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
  return std::sqrt(Dot(off, off));
}

}  // namespace

CommandedPath PathOf(const std::vector<const StreamedTrajectory*>& axes) {
  if (axes.size() != 2 && axes.size() != 3) {
    throw std::invalid_argument("a path needs 2 or 3 axes, not " + std::to_string(axes.size()));
  }
  // Axes of unequal length are cut to the shortest, so that every point has all its coordinates.
  std::size_t size = axes[0]->Size();
  for (const StreamedTrajectory* axis : axes) size = std::min(size, axis->Size());
  CommandedPath path;
  path.dimensions = static_cast<int>(axes.size());
  path.points.resize(size);
  for (std::size_t k = 0; k < size; ++k) {
    for (std::size_t a = 0; a < axes.size(); ++a) path.points[k][a] = axes[a]->Commanded(k);
  }
  // File lines come from the first axis only, and only when its first point has one; otherwise
  // fileLines stays empty.
  if (axes[0]->FileLine(0) != 0) {
    path.fileLines.reserve(size);
    for (std::size_t k = 0; k < size; ++k) path.fileLines.push_back(axes[0]->FileLine(k));
  }
  return path;
}

std::vector<ContourError> ContourErrors(const CommandedPath& path,
                                        const std::vector<ContourSample>& samples,
                                        std::size_t window) {
  if (path.points.empty()) throw std::invalid_argument("the path has no points");
  // A one-point path still gets one segment, which runs from the point to itself.
  const std::size_t segments = path.points.size() > 1 ? path.points.size() - 1 : 1;
  std::vector<ContourError> errors;
  errors.reserve(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const ContourSample& s = samples[i];
    if (!std::isfinite(s.timeS) || !std::isfinite(s.actual[0]) || !std::isfinite(s.actual[1]) ||
        !std::isfinite(s.actual[2])) {
      throw std::invalid_argument("reading " + std::to_string(i) + " holds no number");
    }
    // Equal times are allowed; only a time earlier than the previous reading throws.
    if (i > 0 && !(s.timeS >= samples[i - 1].timeS)) {
      throw std::invalid_argument("the readings are not in the order they were taken");
    }
    std::size_t from = 0, to = segments;
    if (window > 0 && s.point >= 0) {
      // The reading's point is clamped to the last segment. Example: 10 points (9 segments),
      // window 2 and point 20 give k=8, from=6 and to=9.
      const auto k = std::min(static_cast<std::size_t>(s.point), segments - 1);
      // This avoids an unsigned wrap when k is smaller than the window.
      from = k > window ? k - window : 0;
      to = std::min(segments, k + window + 1);
    }
    // Because the distance starts at infinity, the first segment looked at is always taken, and
    // nearestSegment starts at `from`.
    ContourError error{s.timeS, s.point, std::numeric_limits<double>::infinity(), from};
    for (std::size_t k = from; k < to; ++k) {
      const Point3& a = path.points[k];
      // The min keeps a one-point path's only segment on point 0.
      const Point3& b = path.points[std::min(k + 1, path.points.size() - 1)];
      const double d = DistanceToSegment(s.actual, a, b);
      // The strict < keeps the earliest of equally near segments.
      if (d < error.distance) {
        error.distance = d;
        error.nearestSegment = k;
      }
    }
    errors.push_back(error);
  }
  return errors;
}

ContourReport AnalyseContour(const CommandedPath& path, const std::vector<ContourError>& errors) {
  ContourReport report;
  report.readings = errors.size();
  if (errors.empty()) return report;
  std::vector<double> times;
  times.reserve(errors.size());
  for (const ContourError& e : errors) times.push_back(e.timeS);
  const std::vector<double> weights = TimeWeights(times);
  double total = 0, sumSquares = 0;
  std::size_t worst = 0;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    total += weights[i];
    sumSquares += weights[i] * errors[i].distance * errors[i].distance;
    // The strict > keeps the first of equal maxima.
    if (errors[i].distance > errors[worst].distance) worst = i;
  }
  report.rms = std::sqrt(sumSquares / total);
  report.maxDistance = errors[worst].distance;
  const ContourError& at = errors[worst];
  const std::int64_t point =
      at.point >= 0 ? at.point : static_cast<std::int64_t>(at.nearestSegment);
  const auto index = static_cast<std::size_t>(point);
  // The line is 0 when the path has no file lines or the index lies beyond them.
  report.maxAt = {at.timeS, point, index < path.fileLines.size() ? path.fileLines[index] : 0};
  return report;
}

}  // namespace qlx::analysis
