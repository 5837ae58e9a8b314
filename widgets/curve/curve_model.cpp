/*
 * Keeps named sample series and the data ranges they span, and maps between data values and pixels
 * of the plot rectangle. AddData inserts a sample in x order with an off-plot pixel, widens the x
 * range and the margin-padded Y range, and copies the x range into the display range. RecalcPoints
 * must then run to turn every sample into a pixel through DataToScreen. HitTest works only on
 * those pixels, so it sees what the last RecalcPoints computed. ScreenToData inverts the mapping
 * for positions inside the plot rectangle.
 */
#include "widgets/curve/curve_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace qlx {

namespace {

// Float-to-pixel conversion that cuts toward zero and saturates instead of overflowing.
int TruncToInt(double v) {
  // A NaN would fail both bound checks below and reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  // Casting a double outside int's range is undefined, so the ends saturate: 3e9 gives INT_MAX.
  if (v <= kLowest) return std::numeric_limits<int>::min();
  if (v >= kHighest) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

// True when the points are less than 4 pixels apart; 64-bit differences keep the squares from
// overflowing even for pixels at opposite ends of the int range.
bool Near(CurvePoint a, CurvePoint b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x;
  const std::int64_t dy = std::int64_t{a.y} - b.y;
  // sqrt(d2) < 4 exactly when the integer d2 < 16.
  return dx * dx + dy * dy < 16;
}

}  // namespace

Curve::Curve(std::string curveName) : name(std::move(curveName)) {}

int Curve::AddPoint(float x, float y, CurvePoint screen) {
  // Samples usually arrive in x order, so the scan from the back ends at once.
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(xValues.size()) - 1;
  while (i >= 0 && !(xValues[static_cast<std::size_t>(i)] <= x)) --i;
  // i stops on the last sample with x <= the new x, or at -1, so equal x values keep their arrival
  // order: adding 2 to {1, 2, 3} steps back past 3, stops at index 1 and inserts at 2.
  const auto at = static_cast<std::size_t>(i + 1);
  xValues.insert(xValues.begin() + static_cast<std::ptrdiff_t>(at), x);
  yValues.insert(yValues.begin() + static_cast<std::ptrdiff_t>(at), y);
  // screenPoints is public and may be shorter than xValues; then the pixel is appended instead,
  // and RecalcPoints later resizes and refills the whole vector.
  if (at <= screenPoints.size())
    screenPoints.insert(screenPoints.begin() + static_cast<std::ptrdiff_t>(at), screen);
  else
    screenPoints.push_back(screen);
  return static_cast<int>(at);
}

bool Curve::HitTest(CurvePoint pt, int& index) const {
  index = -1;
  const std::size_t n = screenPoints.size();
  if (n == 0) return false;

  // k becomes the first sample whose pixel lies right of pt, so pt falls between samples k-1 and
  // k; this relies on screenPoints running in non-decreasing x.
  std::size_t k = 0;
  while (k < n && !(screenPoints[k].x > pt.x)) ++k;

  // Left of the first sample or right of the last there is no segment, so only that end sample can
  // be hit.
  if (k == 0) {
    if (Near(pt, screenPoints[0])) {
      index = 0;
      return true;
    }
    return false;
  }
  if (k == n) {
    if (Near(pt, screenPoints[n - 1])) {
      index = static_cast<int>(n - 1);
      return true;
    }
    return false;
  }
  // Samples are checked before the segment so a hit near one reports its index; when both
  // neighbours are near, the right one wins.
  if (Near(pt, screenPoints[k])) {
    index = static_cast<int>(k);
    return true;
  }
  if (Near(pt, screenPoints[k - 1])) {
    index = static_cast<int>(k - 1);
    return true;
  }

  const CurvePoint p0 = screenPoints[k - 1];
  const CurvePoint p1 = screenPoints[k];
  const std::int64_t dx = std::int64_t{p1.x} - p0.x;
  // For a segment under 4 pixels wide the slope is unstable; pt.x already lies between the ends,
  // so only pt.y is checked, strictly between the ends' y values.
  if (std::llabs(dx) < 4) {
    const int lo = std::min(p0.y, p1.y);
    const int hi = std::max(p0.y, p1.y);
    return pt.y > lo && pt.y < hi;
  }
  // Line through p0 and p1 as y = a*x + b; off is pt's vertical distance from it. E.g. p0 (0,0),
  // p1 (10,10), pt (5,8): a = 1, b = 0, off = -3, a segment hit with index -1.
  const float a = static_cast<float>(std::int64_t{p1.y} - p0.y) / static_cast<float>(dx);
  const float b = static_cast<float>(std::int64_t{p0.y} * p1.x - std::int64_t{p1.y} * p0.x) /
                  static_cast<float>(dx);
  const float off = a * static_cast<float>(pt.x) + b - static_cast<float>(pt.y);
  // |trunc(off)| < 4 is the same as -4 < off < 4 (and false for NaN).
  return off > -4.0f && off < 4.0f;
}

// Names are the lookup key of FindCurve and AddData, so empty and duplicate names are refused; the
// index is the curve's position in curves.
int CurveModel::AddCurve(const std::string& name) {
  if (name.empty() || FindCurve(name) != nullptr) return -1;
  curves.push_back(std::make_unique<Curve>(name));
  return static_cast<int>(curves.size() - 1);
}

Curve* CurveModel::FindCurve(const std::string& name) const {
  for (const auto& c : curves)
    if (c->name == name) return c.get();
  return nullptr;
}

bool CurveModel::AddData(const std::string& name, float x, float y) {
  if (name.empty()) return false;
  return AddData(FindCurve(name), x, y);
}

bool CurveModel::AddData(Curve* curve, float x, float y) {
  if (curve == nullptr) return false;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  // The pixel stays off-plot until RecalcPoints maps it against the updated ranges.
  curve->AddPoint(x, y, kOffPlot);
  // From the sentinel start values the first sample sets both ends; after ResetRangesToZero the x
  // range keeps 0 inside it.
  if (x >= xMax) xMax = x;
  if (x <= xMin) xMin = x;
  GrowYRange(y);
  // The display range follows the data range on every sample, replacing any display range set in
  // between.
  displayXMin = xMin;
  displayXMax = xMax;
  return true;
}

// E.g. y = -57.2: a = 57.2, whole = 57, two digits, e = 1, margin 10 / 10 = 1. And 9.6 rounds to
// 10, two digits, so its margin is 1 too.
float YRangeMargin(float y) {
  const double a = std::fabs(static_cast<double>(y));
  // n = characters of |y| printed with "%.0f". Counted directly while the integers are
  // exact in a double (plotting calls this for every sample); printed beyond that.
  int n = 1;
  const double whole = std::nearbyint(a);  // same rounding as printf: to nearest, ties to even
  // Below 1e15 every whole number is exact in a double, so comparing against exact powers of ten
  // counts the digits without printing.
  if (whole < 1e15) {
    for (double p = 10.0; whole >= p; p *= 10.0) ++n;
  } else {
    // The decimal logarithm gives the digit count unless the value sits right at a power
    // of ten, where only printing tells exactly.
    const double k = std::floor(std::log10(whole));
    const double lead = whole / std::pow(10.0, k);
    // Away from a power of ten, a rounding error in log10 cannot change k: whole 3e20 gives k =
    // 20, lead 3, n = 21.
    if (lead > 1.000001 && lead < 9.99999) {
      n = static_cast<int>(k) + 1;
    } else {
      char digits[64];
      // snprintf returns the printed length, which is the digit count since a is not negative; a
      // float prints in at most 39 digits, well within the buffer.
      n = std::snprintf(digits, sizeof digits, "%.0f", a);
    }
  }
  // Beyond 10^10 the decade no longer fits a 32-bit integer; it stays a floating value.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int e = n - 1;
  // e below 23 reads the table; a float's at most 39 digits need pow, whose result over 10 still
  // fits a float.
  const double m = e < 23 ? kPowers[e] : std::pow(10.0, e);
  return static_cast<float>(m / 10.0);
}

// Only widens the range: y = 57.2 gives margin 1, so the range grows to cover 56.2 to 58.2.
void CurveModel::GrowYRange(float y) {
  const float margin = YRangeMargin(y);
  const float up = y + margin;
  const float down = y - margin;
  if (yMax < up) yMax = up;
  if (yMin > down) yMin = down;
}

void CurveModel::RemoveAll() { curves.clear(); }

// Starting from 0 instead of the sentinels, refilled data ranges always include 0; the display
// range is left as it is.
void CurveModel::ResetRangesToZero() { xMax = xMin = yMax = yMin = 0.0f; }

// Leaves kOffPlot and returns false for x outside the display range, y below yMin, or an empty
// span; y above yMax is not refused and maps above plotRect.top.
bool CurveModel::DataToScreen(float x, float y, CurvePoint& out) const {
  out = kOffPlot;
  const float w = displayXMax - displayXMin;
  const float dx = x - displayXMin;
  if (dx < 0 || w <= 0 || displayXMax - x < 0) return false;
  const float h = yMax - yMin;
  const float dy = y - yMin;
  if (dy < 0 || h <= 0) return false;
  const float rx = dx / w;
  const float ry = dy / h;
  // Rounds to the nearest pixel; y grows downward, so yMin lands on plotRect.bottom. E.g. display
  // 0 to 10, left 100, right 300, x = 2.5: rx = 0.25, 50 + 0.5 cuts to 50, pixel 150.
  out.x = plotRect.left +
          TruncToInt(static_cast<double>(rx * static_cast<float>(plotRect.right - plotRect.left)) +
                     0.5);
  out.y = plotRect.bottom -
          TruncToInt(static_cast<double>(ry * static_cast<float>(plotRect.bottom - plotRect.top)) +
                     0.5);
  return true;
}

bool CurveModel::ScreenToData(CurvePoint pt, float& x, float& y) const {
  if (curves.empty()) return false;
  const PlotRect& r = plotRect;
  // Right and bottom are exclusive; pt.y = top maps to yMax and pt.x = left to displayXMin.
  if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return false;
  const float rx = static_cast<float>(pt.x - r.left) / static_cast<float>(r.right - r.left);
  const float ry = static_cast<float>(pt.y - r.top) / static_cast<float>(r.bottom - r.top);
  x = displayXMin + rx * (displayXMax - displayXMin);
  y = yMax - ry * (yMax - yMin);
  return true;
}

// Must run after the ranges or plotRect change and before hit-testing; resizing first keeps
// screenPoints as long as xValues, and out-of-range samples get kOffPlot.
void CurveModel::RecalcPoints() {
  for (const auto& c : curves) {
    c->screenPoints.resize(c->xValues.size());
    for (std::size_t j = 0; j < c->xValues.size(); ++j)
      DataToScreen(c->xValues[j], c->yValues[j], c->screenPoints[j]);
  }
}

}  // namespace qlx
