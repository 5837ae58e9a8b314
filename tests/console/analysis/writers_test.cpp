// What the analysis writes: the summary as lines and as JSON, the readings as CSV.
#include <gtest/gtest.h>

#include <vector>

#include "console/analysis/analysis_csv.h"
#include "console/analysis/analysis_summary.h"
#include "console/analysis/number_text.h"

namespace qlx::analysis {
namespace {

// Every figure of the report is set, so the summary lines and the JSON below show each field;
// maxAbs 123.4 beside maxError -123.4 shows that the lines print the size while the JSON keeps the
// sign.
FollowingReport Report() {
  FollowingReport r;
  r.readings = 612;
  r.spanS = 3.05;
  r.maxAbs = 123.4;
  r.maxError = -123.4;
  r.maxAt = {1.234, 247, 249};
  r.rms = 45.6;
  r.mean = -1.25;
  r.threshold = 50;
  r.shareAbove = 0.123;
  r.lastPointReached = true;
  r.settlingS = 0.085;
  return r;
}

// The share above the threshold prints as a percentage (0.123 as "12.3 %"), and the settling line
// names the same threshold of 50 pulses.
TEST(AnalysisWriters, SummaryLines) {
  FollowingReport r = Report();
  EXPECT_EQ(FollowingSummaryText(r),
            "readings: 612 over 3.05 s\n"
            "max |following error|: 123.4 pulses at 1.234 s, point 247 (line 249)\n"
            "rms following error: 45.6 pulses\n"
            "mean following error: -1.25 pulses\n"
            "above 50 pulses: 12.3 % of the time\n"
            "settling after the last point: 0.085 s to stay below 50 pulses\n");
  // With a threshold but no settling time, the settling line says the error was not below the
  // threshold by the last reading.
  r.settlingS.reset();
  EXPECT_NE(FollowingSummaryText(r).find("settling after the last point: not below 50 pulses by "
                                         "the last reading\n"),
            std::string::npos);
  r.lastPointReached = false;
  EXPECT_NE(FollowingSummaryText(r).find("the last point was not reached"), std::string::npos);
  // Without a threshold the settling line goes, and a file line of 0 drops the "(line N)" part
  // after the point.
  r.threshold.reset();
  r.maxAt.fileLine = 0;
  EXPECT_EQ(FollowingSummaryText(r).find("settling"), std::string::npos);
  EXPECT_NE(FollowingSummaryText(r).find("at 1.234 s, point 247\n"), std::string::npos);
  // A report left at its defaults collapses to a single line.
  EXPECT_EQ(FollowingSummaryText(FollowingReport{}),
            "following error: no reading while a point was executed\n");

  ContourReport c;
  c.readings = 3;
  c.maxDistance = 4;
  c.maxAt = {1, 1, 3};
  c.rms = 2.5;
  // Whole values print without decimals ("4 pulses at 1 s").
  EXPECT_EQ(
      ContourSummaryText(c),
      "max contour error: 4 pulses at 1 s, point 1 (line 3)\nrms contour error: 2.5 pulses\n");
}

TEST(AnalysisWriters, SummaryJson) {
  EXPECT_EQ(FollowingSummaryJson(Report()),
            "{\"readings\": 612, \"span_s\": 3.05, \"max_abs\": 123.4, \"max_error\": -123.4, "
            "\"max_time_s\": 1.234, \"max_point\": 247, \"max_line\": 249, \"rms\": 45.6, "
            "\"mean\": -1.25, \"threshold\": 50, \"share_above\": 0.123, "
            "\"last_point_reached\": true, \"settling_s\": 0.085}");
  // With no reading, readings and span_s still print as 0, while every figure that needs a reading
  // is null.
  EXPECT_EQ(FollowingSummaryJson(FollowingReport{}),
            "{\"readings\": 0, \"span_s\": 0, \"max_abs\": null, \"max_error\": null, "
            "\"max_time_s\": null, \"max_point\": null, \"max_line\": null, \"rms\": null, "
            "\"mean\": null, \"threshold\": null, \"share_above\": null, "
            "\"last_point_reached\": false, \"settling_s\": null}");
  ContourReport c;
  c.readings = 2;
  c.maxDistance = 4;
  c.maxAt = {1, -1, 0};
  c.rms = 2.5;
  EXPECT_EQ(ContourSummaryJson(c),
            "{\"readings\": 2, \"max\": 4, \"max_time_s\": 1, \"max_point\": null, "
            "\"max_line\": null, \"rms\": 2.5}");
}

TEST(AnalysisWriters, CsvRows) {
  // The trajectory gives each point its commanded value and file line; the samples hold time,
  // point, commanded, actual and error, and the file_line column is taken from the trajectory by
  // point.
  const StreamedTrajectory trajectory({1000, 1010}, {2, 4}, 10);
  const std::vector<FollowingSample> samples = {{0.0125, 0, 1000, 990.5, 9.5},
                                                {0.02, 1, 1010, 1012, -2}};
  EXPECT_EQ(FollowingCsv(trajectory, samples),
            "time_s,point,file_line,commanded,actual,error\n"
            "0.0125,0,2,1000,990.5,9.5\n"
            "0.02,1,4,1010,1012,-2\n");
  // A trajectory with no file lines leaves the file_line field empty.
  EXPECT_EQ(FollowingCsv(StreamedTrajectory({1000}, {}, 10), {samples[0]}),
            "time_s,point,file_line,commanded,actual,error\n0.0125,0,,1000,990.5,9.5\n");

  const std::vector<ContourSample> readings = {{0.5, {1, 2, 3}, 7}, {0.75, {4, 5, 6}, -1}};
  const std::vector<ContourError> errors = {{0.5, 7, 1.5, 0}, {0.75, -1, 0.25, 0}};
  // The first argument picks the coordinates written: 2 drops z, 3 keeps it; a point of -1 leaves
  // its field empty.
  EXPECT_EQ(ContourCsv(2, readings, errors),
            "time_s,point,x,y,contour_error\n0.5,7,1,2,1.5\n0.75,,4,5,0.25\n");
  EXPECT_EQ(ContourCsv(3, readings, errors),
            "time_s,point,x,y,z,contour_error\n0.5,7,1,2,3,1.5\n0.75,,4,5,6,0.25\n");
  // An error list shorter than the readings is refused.
  EXPECT_THROW(ContourCsv(2, readings, {}), std::invalid_argument);
}

TEST(AnalysisWriters, NumbersWithoutTrailingZerosOrExponents) {
  // Decimal rounds to the given places: -0.0001 prints "0" rather than "-0", 0.1 + 0.2 prints
  // "0.3", and 1e12 is written out in full.
  const std::pair<double, std::string> decimals[] = {
      {1520, "1520"}, {12.5, "12.5"}, {-0.0001, "0"}, {1e12, "1000000000000"}, {0.1 + 0.2, "0.3"}};
  for (const auto& [value, text] : decimals) EXPECT_EQ(Decimal(value, 3), text) << value;
  // As these cases show, Readable keeps four significant digits for fractions (18.8496 as 18.85)
  // and leaves whole numbers whole (25000).
  const std::pair<double, std::string> readable[] = {
      {18.8496, "18.85"}, {0.0236872, "0.02369"}, {25000, "25000"}, {-3, "-3"}, {0, "0"}};
  for (const auto& [value, text] : readable) EXPECT_EQ(Readable(value), text) << value;
}

}  // namespace
}  // namespace qlx::analysis
