// The analysis picture, drawn offscreen: both positions above, the error beneath, and a spike
// kept when the readings are far denser than the pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <vector>

#include "console/analysis/following_analysis.h"
#include "console/analysis/run_plot.h"

namespace qlx::analysis {
namespace {

// Rows holding a pixel near `colour`, top and bottom.
std::pair<int, int> RowsOf(const QImage& image, QColor colour) {
  // With no matching pixel, top stays at the image height and bottom at -1, so callers check
  // bottom >= 0 before comparing rows.
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as the colour when its red, green and blue differences add up to less than
      // 40, so slightly shifted shades of a curve still match.
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          40) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return {top, bottom};
}

// RowsOf finds the commanded, actual and error curves by these colours.
const QColor kCommanded(31, 119, 180), kActual(214, 39, 40), kError(44, 140, 44);

struct PlotRun {
  StreamedTrajectory trajectory;
  std::vector<FollowingSample> samples;
  FollowingReport report;
};

// A sine of 2000 pulses over 1 s followed 50 ms late, read every `step` seconds.
PlotRun Sine(double step, std::optional<double> threshold) {
  std::vector<double> commanded;
  std::vector<TraceSample> trace;
  const double w = 2 * std::numbers::pi;
  // Readings span 2 s, two cycles: with step 0.005, n is 400 and the loop makes 401 readings.
  const int n = static_cast<int>(std::lround(2 / step));
  for (int k = 0; k <= n; ++k) {
    const double t = k * step;
    commanded.push_back(2000 * std::sin(w * t));
    // The actual position is the same sine 0.05 s late, and k is the reading's point index.
    trace.push_back({t, 2000 * std::sin(w * (t - 0.05)), k});
  }
  // The trajectory's period in ms is the reading step, 5 ms for a step of 0.005.
  PlotRun run{StreamedTrajectory(commanded, {}, step * 1000), {}, {}};
  run.samples = FollowingErrors(run.trajectory, trace);
  run.report = AnalyseFollowing(run.trajectory, run.samples, threshold);
  return run;
}

TEST(RunPlot, PositionsAboveTheErrorBeneath) {
  const PlotRun run = Sine(0.005, 400.0);
  RunPlotOptions options;
  options.texts.title = QStringLiteral("sine.txt");
  const QImage image = RenderRunPlot(run.samples, run.report, options);
  ASSERT_EQ(image.size(), QSize(1000, 640));
  const auto commanded = RowsOf(image, kCommanded);
  const auto actual = RowsOf(image, kActual);
  const auto error = RowsOf(image, kError);
  ASSERT_GE(commanded.second, 0);
  ASSERT_GE(actual.second, 0);
  ASSERT_GE(error.second, 0);
  // The lowest row of each position curve must lie above the highest row of the error curve.
  EXPECT_LT(commanded.second, error.first) << "the positions lie above the error";
  EXPECT_LT(actual.second, error.first);
  EXPECT_GT(commanded.second - commanded.first, 150) << "the sine spans its panel";

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("run.png"));
  SaveRunPlotPng(run.samples, run.report, path, options);
  const QImage saved(path);
  EXPECT_EQ(saved.size(), image.size());
  if (const QByteArray keep = qgetenv("QLX_KEEP_PLOT"); !keep.isEmpty()) image.save(keep);
}

TEST(RunPlot, ASpikeAmongFarMoreReadingsThanPixelsStaysVisible) {
  std::vector<FollowingSample> samples;
  // 200000 readings 0.1 ms apart over 20 s give about 200 readings per pixel column of a
  // 1000-pixel plot; only reading 123457 has an error, 1000.
  for (int k = 0; k < 200000; ++k) {
    const double t = k * 1e-4;
    samples.push_back({t, k, 0, 0, k == 123457 ? 1000.0 : 0.0});
  }
  FollowingReport report;
  report.readings = samples.size();
  // The report is filled by hand with its peak at the spike, without AnalyseFollowing.
  report.maxAbs = report.maxError = 1000;
  report.maxAt = {samples[123457].timeS, 123457, 0};
  const QImage image = RenderRunPlot(samples, report);
  if (const QByteArray keep = qgetenv("QLX_KEEP_SPIKE_PLOT"); !keep.isEmpty()) image.save(keep);
  const auto error = RowsOf(image, kError);
  // Rows over 100 apart mean the one large reading was drawn, not lost among its zero neighbours.
  EXPECT_GT(error.second - error.first, 100) << "the spike reaches far from the zero line";
}

}  // namespace
}  // namespace qlx::analysis
