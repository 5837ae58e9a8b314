/*
 * Unit tests for CurveModel and Curve without any widget. They pin down how curves are added, and
 * how samples are accepted, kept in X order and made to widen the shared ranges. They also check
 * how data maps to pixels inside plotRect and back, and how a point near a curve's screen points
 * is hit-tested. Each test builds its own model, so no state passes between tests. The pixel cases
 * use the rectangle (49, 4, 395, 180), the same one the plot widget tests produce, so the numbers
 * here match what the widget paints.
 */
#include "widgets/curve/curve_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace qlx {
namespace {

// A new curve gets the next index and -1 means refused. A refused name does not use up an index,
// so "Pos" still gets 2. The checks on curve 0 pin the defaults that every new curve starts with.
TEST(CurveModel, AddCurveRefusesEmptyAndDuplicateNames) {
  CurveModel m;
  EXPECT_EQ(m.AddCurve("pos"), 0);
  EXPECT_EQ(m.AddCurve("vel"), 1);
  EXPECT_EQ(m.AddCurve(""), -1);
  EXPECT_EQ(m.AddCurve("pos"), -1);
  EXPECT_EQ(m.AddCurve("Pos"), 2);  // names compare case-sensitively
  ASSERT_EQ(m.curves.size(), 3u);
  const Curve& c = *m.curves[0];
  EXPECT_EQ(c.GetName(), "pos");
  EXPECT_EQ(c.colour, (Rgb{0, 0, 255}));
  EXPECT_EQ(c.penStyle, 0);
  EXPECT_EQ(c.lineWidth, 1);
  EXPECT_FALSE(c.selected);
  EXPECT_TRUE(c.visible);
}

TEST(CurveModel, AddDataToUnknownNameChangesNothing) {
  CurveModel m;
  m.AddCurve("pos");
  EXPECT_FALSE(m.AddData("vel", 1.0f, 2.0f));
  EXPECT_FALSE(m.AddData("", 1.0f, 2.0f));
  // Both the name overload and the pointer overload are refused for an unknown target.
  EXPECT_FALSE(m.AddData(static_cast<Curve*>(nullptr), 1.0f, 2.0f));
  // No sample reached the model, so the ranges still hold the sentinels they start with: each
  // maximum at minus the sentinel and each minimum at plus it.
  EXPECT_EQ(m.xMax, -CurveModel::kRangeSentinel);
  EXPECT_EQ(m.xMin, CurveModel::kRangeSentinel);
  EXPECT_EQ(m.yMax, -CurveModel::kRangeSentinel);
  EXPECT_EQ(m.yMin, CurveModel::kRangeSentinel);
  EXPECT_TRUE(m.curves[0]->xValues.empty());
}

// One sample and the ranges it should produce. The X range is compared with displayXMin and
// displayXMax, the Y range with yMin and yMax.
struct RangeCase {
  bool resetToZero;
  float x, y;
  float xMin, xMax, yMin, yMax;
  friend void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << "(" << c.x << "," << c.y << ")";
  }
};

class CurveRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CurveRanges, OneSampleSetsRangesWithADecadeMargin) {
  const RangeCase& rc = GetParam();
  CurveModel m;
  m.AddCurve("pos");
  // After ResetRangesToZero the ranges start at 0, so a positive sample only raises the maxima.
  // For example, (2, 57.2) gives x [0, 2] and y [0, 58.2], since the margin for 57.2 is 1.
  if (rc.resetToZero) m.ResetRangesToZero();
  ASSERT_TRUE(m.AddData("pos", rc.x, rc.y));
  EXPECT_FLOAT_EQ(m.displayXMin, rc.xMin);
  EXPECT_FLOAT_EQ(m.displayXMax, rc.xMax);
  EXPECT_FLOAT_EQ(m.yMin, rc.yMin);
  EXPECT_FLOAT_EQ(m.yMax, rc.yMax);
}

// Worked margins: 57.2 prints as 57, two digits, so 10^1/10 = 1. -3 prints one digit, so 0.1 on
// each side. 1234 prints four, so 100. 0.3 prints as 0, still one digit, so 0.1. 5e12 prints
// thirteen, so 1e11. Without a reset the first sample sets both ends of each range, so x collapses
// to its own value.
INSTANTIATE_TEST_SUITE_P(Cases, CurveRanges,
                         ::testing::Values(RangeCase{true, 2.0f, 57.2f, 0, 2, 0, 58.2f},
                                           RangeCase{true, 0, 0, 0, 0, -0.1f, 0.1f},
                                           RangeCase{false, 5, -3, 5, 5, -3.1f, -2.9f},
                                           RangeCase{false, 1, 1234, 1, 1, 1134, 1334},
                                           RangeCase{false, 1, 0.3f, 1, 1, 0.2f, 0.4f},
                                           // beyond 10^10 the margin keeps scaling with the decade
                                           RangeCase{false, 1, 5e12f, 1, 1, 4.9e12f, 5.1e12f}));

TEST(CurveModel, MarginFollowsTheDigitsPrintedForTheValue) {
  // The margin is defined by what printf("%.0f") prints; check the boundaries where the
  // rounding adds a digit, and a sweep over the float range.
  const auto reference = [](float y) {
    // The reference counts the characters printf writes for the rounded magnitude. n digits give
    // 10^(n-1)/10, so 500 (three digits) gives 10. Rounding decides the count: 9.49 prints as 9
    // and gets 0.1, while 9.5 prints as 10 and gets 1.
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(y)));
    return static_cast<float>(std::pow(10.0, n - 1) / 10.0);
  };
  std::vector<float> values = {0,
                               0.3f,
                               0.5f,
                               0.5000001f,
                               1.5f,
                               9.49f,
                               9.5f,
                               10.5f,
                               99.5f,
                               999.5f,
                               9999999.5f,
                               1e15f,
                               99999999999999991611392.0f,
                               3.4e38f,
                               -57.2f};
  // The step factor 1.37 is smaller than 10, so the sweep lands in every decade from 1e-3 up to
  // 3e38 at least once.
  for (float v = 1e-3f; v < 3e38f; v *= 1.37f) values.push_back(v);
  for (float v : values) EXPECT_EQ(YRangeMargin(v), reference(v)) << v;
  EXPECT_FLOAT_EQ(YRangeMargin(57.2f), 1.0f);
  EXPECT_FLOAT_EQ(YRangeMargin(1234), 100.0f);
}

TEST(CurveModel, RangesOnlyWidenAndSurviveRemoveAll) {
  CurveModel m;
  m.AddCurve("pos");
  m.ResetRangesToZero();
  // The first sample (10, 500) has margin 10 and sets yMax to 510. The second, (5, 20), would give
  // 21 and x 5, both inside, so nothing shrinks.
  m.AddData("pos", 10, 500);
  m.AddData("pos", 5, 20);
  EXPECT_FLOAT_EQ(m.yMax, 510);
  EXPECT_FLOAT_EQ(m.xMax, 10);
  // RemoveAll drops the curves but keeps the ranges, so a refill starts from the old extent unless
  // the owner resets it.
  m.RemoveAll();
  EXPECT_TRUE(m.curves.empty());
  EXPECT_FLOAT_EQ(m.yMax, 510);
  EXPECT_FLOAT_EQ(m.displayXMax, 10);
}

TEST(CurveModel, SamplesStayInXOrderAndEqualXGoesLast) {
  CurveModel m;
  m.AddCurve("c");
  Curve& c = *m.curves[0];
  const float xs[] = {3, 1, 2, 1};
  const float ys[] = {30, 10, 20, 11};
  // Equal X values keep their arrival order: the second sample at x = 1 (y = 11) lands after the
  // first (y = 10). screenPoints grows with the samples, so all three vectors stay the same
  // length.
  for (int i = 0; i < 4; ++i) m.AddData("c", xs[i], ys[i]);
  EXPECT_EQ(c.xValues, (std::vector<float>{1, 1, 2, 3}));
  EXPECT_EQ(c.yValues, (std::vector<float>{10, 11, 20, 30}));
  EXPECT_EQ(c.screenPoints.size(), 4u);
  // AddPoint returns where the sample went: 1.5 goes after both samples at 1, so it lands at index
  // 2.
  EXPECT_EQ(c.AddPoint(1.5f, 0, kOffPlot), 2);
}

TEST(CurveModel, NonFiniteSamplesAreRefused) {
  CurveModel m;
  m.AddCurve("c");
  m.ResetRangesToZero();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Infinite or NaN input in either coordinate is refused, and the ranges stay at the zero the
  // reset gave them.
  EXPECT_FALSE(m.AddData("c", nan, 1));
  EXPECT_FALSE(m.AddData("c", 1, inf));
  EXPECT_FALSE(m.AddData("c", -inf, 1));
  EXPECT_TRUE(m.curves[0]->xValues.empty());
  EXPECT_EQ(m.yMax, 0.0f);
  EXPECT_EQ(m.xMax, 0.0f);
}

// The mapping used by both directions: plotRect spans 346 by 176 pixels for x 0..10 and y 0..1.
void SetMapping(CurveModel& m) {
  m.plotRect = {49, 4, 395, 180};
  m.displayXMin = 0;
  m.displayXMax = 10;
  m.yMin = 0;
  m.yMax = 1;
}

TEST(CurveModel, DataToScreenAndBack) {
  CurveModel m;
  SetMapping(m);
  CurvePoint p;
  ASSERT_TRUE(m.DataToScreen(5, 0.5f, p));
  // For (5, 0.5), x = 49 + 0.5 * 346 = 222 and y = 180 - 0.5 * 176 = 92, with Y growing downwards
  // from the bottom edge.
  EXPECT_EQ(p, (CurvePoint{222, 92}));
  ASSERT_TRUE(m.DataToScreen(0, 0, p));
  EXPECT_EQ(p, (CurvePoint{49, 180}));
  ASSERT_TRUE(m.DataToScreen(10, 1, p));
  EXPECT_EQ(p, (CurvePoint{395, 4}));
  // Outside the X range, or below the Y range: off the plot.
  EXPECT_FALSE(m.DataToScreen(-0.1f, 0.5f, p));
  // A refused point is still written, as kOffPlot, so the output never keeps the previous call's
  // pixel.
  EXPECT_EQ(p, kOffPlot);
  EXPECT_FALSE(m.DataToScreen(10.5f, 0.5f, p));
  EXPECT_FALSE(m.DataToScreen(5, -0.1f, p));
  // Above the Y range is not tested; a far value must not overflow the pixel.
  EXPECT_TRUE(m.DataToScreen(5, 1e30f, p));
  // 1e30 is far beyond an int of pixels. The offset is expected to stop at INT_MAX, which gives
  // 180 - INT_MAX rather than an overflowed value.
  EXPECT_EQ(p.y, 180 - std::numeric_limits<int>::max());

  float x = 0, y = 0;
  // ScreenToData answers false while the model has no curve, even inside plotRect.
  EXPECT_FALSE(m.ScreenToData({222, 92}, x, y));  // no curves yet
  m.AddCurve("c");
  ASSERT_TRUE(m.ScreenToData({222, 92}, x, y));
  // One pixel is worth 10/346 ≈ 0.029 in X and 1/176 ≈ 0.006 in Y, which bounds how closely a
  // pixel can map back.
  EXPECT_NEAR(x, 5.0f, 0.02f);
  EXPECT_NEAR(y, 0.5f, 0.01f);
  ASSERT_TRUE(m.ScreenToData({49, 4}, x, y));
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 1);
  EXPECT_FALSE(m.ScreenToData({395, 92}, x, y));   // right edge exclusive
  EXPECT_FALSE(m.ScreenToData({222, 180}, x, y));  // bottom edge exclusive
  // Column 48 lies one pixel left of plotRect.left.
  EXPECT_FALSE(m.ScreenToData({48, 92}, x, y));
}

TEST(CurveModel, EqualXEverywhereMapsNothing) {
  CurveModel m;
  m.plotRect = {49, 4, 395, 180};
  m.AddCurve("c");
  m.AddCurve("hidden");
  m.AddData("c", 2, 1);
  m.AddData("c", 2, 5);
  // Both samples have x = 2 and no reset ran, so the X range is 2..2 with no span. Every point of
  // the filled curve becomes kOffPlot, and the empty second curve changes nothing.
  m.RecalcPoints();
  EXPECT_EQ(m.curves[0]->screenPoints, (std::vector<CurvePoint>{kOffPlot, kOffPlot}));
}

TEST(CurveModel, RecalcPointsCoversInvisibleCurves) {
  CurveModel m;
  m.plotRect = {0, 0, 100, 100};
  m.AddCurve("a");
  m.AddCurve("b");
  m.ResetRangesToZero();
  m.curves[1]->visible = false;
  m.AddData("a", 0, 0);
  m.AddData("b", 10, 5);
  m.RecalcPoints();
  // Ranges x [0, 10], y [-0.1, 5.1].
  ASSERT_EQ(m.curves[1]->screenPoints.size(), 1u);
  // With y over [-0.1, 5.1], 5.2 units cover 100 pixels. b's (10, 5) is 0.1 below the top, about
  // 1.9 pixels, so it maps to (100, 2). a's (0, 0) is 0.1 above the bottom, so it maps to (0, 98).
  // b is invisible yet still mapped.
  EXPECT_EQ(m.curves[1]->screenPoints[0], (CurvePoint{100, 2}));
  EXPECT_EQ(m.curves[0]->screenPoints[0], (CurvePoint{0, 98}));
}

// One hit-test probe: a description, the point, whether it should hit, and the index HitTest
// should report. That index is the sample's position when the probe is near a sample and -1
// otherwise.
struct HitCase {
  const char* what;
  CurvePoint pt;
  bool hit;
  int index;
  friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.what; }
};

class CurveHitTest : public ::testing::TestWithParam<HitCase> {};

// Samples at (10,50), (50,50), (52,10), (100,90).
TEST_P(CurveHitTest, NearSamplesAndSegments) {
  Curve c("c");
  c.screenPoints = {{10, 50}, {50, 50}, {52, 10}, {100, 90}};
  const HitCase& hc = GetParam();
  // Starting at 99 shows that HitTest writes the index in every case here, -1 on a miss or on a
  // segment away from its ends.
  int index = 99;
  EXPECT_EQ(c.HitTest(hc.pt, index), hc.hit) << hc.what;
  EXPECT_EQ(index, hc.index) << hc.what;
}

// The cases pin the 4-pixel reach from both sides: 3 pixels hits and 4 does not. The diagonal 3,3
// misses because 3² + 3² = 18 is not below 16. (48, 52) is sqrt(8) from sample 1, so it reports
// index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveHitTest,
    ::testing::Values(HitCase{"on the first sample", {10, 50}, true, 0},
                      HitCase{"3 pixels before the first", {7, 50}, true, 0},
                      HitCase{"exactly 4 pixels before the first", {6, 50}, false, -1},
                      HitCase{"3,3 diagonal is not near (18 >= 16)", {7, 47}, false, -1},
                      HitCase{"past the last, near it", {102, 92}, true, 3},
                      HitCase{"past the last, 4 away", {104, 90}, false, -1},
                      HitCase{"on the flat segment", {30, 52}, true, -1},
                      HitCase{"4 below the flat segment", {30, 54}, false, -1},
                      HitCase{"near the right end of the first segment", {48, 52}, true, 1},
                      HitCase{"nearly vertical segment, between its ends", {51, 30}, true, -1},
                      HitCase{"nearly vertical segment, above both ends", {51, 5}, false, -1},
                      HitCase{"sloped segment, on the line", {76, 50}, true, -1},
                      HitCase{"sloped segment, 4 off the line", {76, 46}, false, -1}));

TEST(CurveModel, EmptyCurveHitsNothing) {
  Curve c("c");
  int index = 5;
  EXPECT_FALSE(c.HitTest({0, 0}, index));
  // An empty curve still resets the index to -1 rather than leaving the caller's 5.
  EXPECT_EQ(index, -1);
}

}  // namespace
}  // namespace qlx
