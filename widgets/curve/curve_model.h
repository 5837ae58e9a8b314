// The data side of the curve plot: named sample series, the ranges they span, and the mapping
// between data values and pixels. No window code here, so the widget and the tests share it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/rgb.h"

namespace qlx {

struct CurvePoint {
  int x = -1;
  int y = -1;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// Pixel rectangle of the plot area; right and bottom are exclusive for hit purposes.
struct PlotRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The pixel a sample gets when it lies outside the ranges.
inline constexpr CurvePoint kOffPlot{-1, -1};

// Margin the Y range keeps around a sample y: a tenth of 10^(n-1), n being the number of
// characters of |y| printed with "%.0f" (0.3 -> 0.1, 57.2 -> 1, 1234 -> 100).
float YRangeMargin(float y);

// One named series of samples, kept in non-decreasing x order.
class Curve {
 public:
  explicit Curve(std::string name = {});
  virtual ~Curve() = default;

  bool selected = false;
  bool visible = true;
  std::string name;
  Rgb colour{0, 0, 255};
  int penStyle = 0;  // solid
  int lineWidth = 1;
  std::vector<CurvePoint> screenPoints;  // recomputed by RecalcPoints
  std::vector<float> yValues;
  std::vector<float> xValues;

  // Inserts after the last sample whose x is <= x; returns the index used.
  int AddPoint(float x, float y, CurvePoint screen);

  // True when pt is within 4 pixels of a sample (index = that sample) or of the segment
  // between two neighbouring samples (index = -1).
  bool HitTest(CurvePoint pt, int& index) const;

  std::string GetName() const { return name; }
};

// The model part of the curve control: ranges, plot rectangle and the owned curves.
// The range fields are public because owners reset them to 0 before refilling.
class CurveModel {
 public:
  static constexpr float kRangeSentinel = 1.7014117e38f;

  CurveModel() = default;
  virtual ~CurveModel() = default;
  CurveModel(const CurveModel&) = delete;
  CurveModel& operator=(const CurveModel&) = delete;

  float xMax = -kRangeSentinel;
  float xMin = kRangeSentinel;
  float displayXMin = 0.0f;
  float displayXMax = 0.0f;
  float yMax = -kRangeSentinel;
  float yMin = kRangeSentinel;
  PlotRect plotRect;
  std::vector<std::unique_ptr<Curve>> curves;

  // Index of the new curve, or -1 for an empty or duplicate name.
  int AddCurve(const std::string& name);

  // False for an empty or unknown name, a null curve, or a sample that is not finite
  // (a NaN or infinity would break the x order and the ranges for every later sample).
  bool AddData(const std::string& name, float x, float y);
  bool AddData(Curve* curve, float x, float y);

  // Deletes the curves; the ranges stay as they are.
  void RemoveAll();

  // Sets every range field back to 0, as owners do before refilling a plot.
  void ResetRangesToZero();

  Curve* FindCurve(const std::string& name) const;

  bool DataToScreen(float x, float y, CurvePoint& out) const;
  bool ScreenToData(CurvePoint pt, float& x, float& y) const;
  void RecalcPoints();

 private:
  void GrowYRange(float y);
};

}  // namespace qlx
