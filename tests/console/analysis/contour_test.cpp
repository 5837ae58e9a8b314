// The contour error: distances from the actual point to the commanded polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/analysis/contour_analysis.h"

namespace qlx::analysis {
namespace {

// (0,0) -> (100,0) -> (100,50) -> (50,50) -> (50,-50): the last leg crosses the first at (50,0).
CommandedPath CrossingPath() {
  CommandedPath path;
  path.points = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {50, 50, 0}, {50, -50, 0}};
  path.fileLines = {2, 3, 4, 5, 6};
  return path;
}

TEST(Contour, DistanceToTheNearestSegmentOfThePath) {
  const CommandedPath path = CrossingPath();
  struct Case {
    Point3 actual;
    double distance;
    std::size_t segment;
  } cases[] = {
      {{30, 10, 0}, 10, 0},                 // beside the first leg
      {{110, 25, 0}, 10, 1},                // beside the second
      {{100, 50, 0}, 0, 1},                 // on a corner: the first segment holding it
      {{120, 70, 0}, std::sqrt(800.0), 1},  // beyond the corner: to the corner itself
      {{50, -80, 0}, 30, 3},                // beyond the end
      {{-3, -4, 0}, 5, 0},                  // before the start
  };
  std::vector<ContourSample> samples;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    samples.push_back({0.1 * static_cast<double>(i), cases[i].actual, -1});
  }
  const std::vector<ContourError> errors = ContourErrors(path, samples);
  ASSERT_EQ(errors.size(), std::size(cases));
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_NEAR(errors[i].distance, cases[i].distance, 1e-9) << i;
    EXPECT_EQ(errors[i].nearestSegment, cases[i].segment) << i;
  }
}

// Near the crossing the last leg is nearer than the first; a reading taken while the drive
// executes point 1 belongs to the first leg.
TEST(Contour, AWindowJudgesAReadingWhereTheDriveIsOnAPathThatCrossesItself) {
  const CommandedPath path = CrossingPath();
  const std::vector<ContourSample> samples = {{0, {52, 10, 0}, 1}};
  EXPECT_NEAR(ContourErrors(path, samples)[0].distance, 2, 1e-9);
  const ContourError windowed = ContourErrors(path, samples, 1)[0];
  EXPECT_NEAR(windowed.distance, 10, 1e-9);
  EXPECT_EQ(windowed.nearestSegment, 0U);
}

TEST(Contour, MaxAndRmsWithWhere) {
  CommandedPath path;
  path.dimensions = 3;
  path.points = {{0, 0, 0}, {0, 0, 100}};
  path.fileLines = {2, 3};
  // 3, 4 and 0 pulses off the z axis, a second apart.
  const std::vector<ContourSample> samples = {
      {0, {3, 0, 10}, 0}, {1, {0, 4, 50}, 1}, {2, {0, 0, 90}, 1}};
  const ContourReport r = AnalyseContour(path, ContourErrors(path, samples));
  EXPECT_EQ(r.readings, 3U);
  EXPECT_DOUBLE_EQ(r.maxDistance, 4);
  EXPECT_DOUBLE_EQ(r.maxAt.timeS, 1);
  EXPECT_EQ(r.maxAt.point, 1);
  EXPECT_EQ(r.maxAt.fileLine, 3U);
  EXPECT_DOUBLE_EQ(r.rms, std::sqrt((0.5 * 9 + 1 * 16 + 0.5 * 0) / 2));

  // Without the point being executed, the nearest segment's start stands for where.
  const ContourReport unknown = AnalyseContour(path, ContourErrors(path, {{0, {0, 7, 40}, -1}}));
  EXPECT_EQ(unknown.maxAt.point, 0);
  EXPECT_EQ(unknown.maxAt.fileLine, 2U);
}

TEST(Contour, PathOfTheAxesStreams) {
  const StreamedTrajectory x({1, 2, 3}, {2, 3, 4}, 5);
  const StreamedTrajectory y({10, 20}, {}, 5);
  const CommandedPath path = PathOf({&x, &y});
  EXPECT_EQ(path.dimensions, 2);
  ASSERT_EQ(path.points.size(), 2U);  // as long as the shortest
  EXPECT_EQ(path.points[1], (Point3{2, 20, 0}));
  EXPECT_EQ(path.fileLines, (std::vector<std::size_t>{2, 3}));
  EXPECT_THROW(PathOf({&x}), std::invalid_argument);
  EXPECT_THROW(ContourErrors(CommandedPath{}, {}), std::invalid_argument);
  // A path of one point is a point.
  CommandedPath single;
  single.points = {{3, 4, 0}};
  EXPECT_DOUBLE_EQ(ContourErrors(single, {{0, {0, 0, 0}, -1}})[0].distance, 5);
}

}  // namespace
}  // namespace qlx::analysis
