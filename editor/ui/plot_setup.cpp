/*
 * Holds the shared setup and fill of the editor's plots, used by both the window and the image
 * export. Each plot gets one named curve from the trajectory. The three left margins are then set
 * to the widest one any plot's labels need, so their time axes line up.
 */
#include "editor/ui/plot_setup.h"

#include <algorithm>
#include <string>

#include "editor/generation/plot_fill.h"
#include "widgets/curve/curve_plot.h"

namespace {

constexpr int kLeftMargin = 50;

// Refills a plot with one visible curve of the given name holding the series, and repaints it.
void ShowSeries(CurvePlot& plot, const std::string& curveName, const qlx::PlotSeries& series) {
  qlx::ResetPlot(plot, curveName);
  qlx::AddSeries(plot, curveName, series);
  plot.update();
}

}  // namespace

void SetUpEditorPlot(CurvePlot& plot) {
  plot.gridPenStyle = Qt::DotLine;
  plot.leftMargin = kLeftMargin;
  plot.topMargin = 5;
  plot.rightMargin = 5;
  plot.bottomMargin = 20;
  plot.traceStyle = CurvePlot::TraceStyle::Lines;
}

void ShowTrajectory(CurvePlot* const (&plots)[3], const qlx::GeneratedTrajectory& trajectory) {
  ShowSeries(*plots[0], qlx::kPositionCurve, trajectory.pos);
  ShowSeries(*plots[1], qlx::kVelocityCurve, trajectory.vel);
  ShowSeries(*plots[2], qlx::kAccelerationCurve, trajectory.acc);
  int left = kLeftMargin;
  for (CurvePlot* plot : plots) {
    // Each plot is set back to the base margin before it is measured, so a margin widened for an
    // earlier trajectory is not kept unless its labels need it again.
    plot->leftMargin = kLeftMargin;
    left = std::max(left, plot->LabelledLeftMargin());
  }
  // Every plot gets the same margin, never less than 50.
  for (CurvePlot* plot : plots) plot->leftMargin = left;
}
