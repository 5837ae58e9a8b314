/*
 * Empties a curve model and sets up one visible curve under a given name, then fills that curve
 * from a plot series and counts the points the model refuses.
 */
#include "editor/generation/plot_fill.h"

namespace qlx {

void ResetPlot(CurveModel& plot, const std::string& curveName) {
  plot.RemoveAll();
  plot.ResetRangesToZero();
  plot.AddCurve(curveName);
  plot.curves.at(0)->visible = true;
}

std::size_t AddSeries(CurveModel& plot, const std::string& curveName, const PlotSeries& series) {
  std::size_t refused = 0;
  Curve* curve = plot.FindCurve(curveName);
  for (const PlotPoint& p : series)
    if (!plot.AddData(curve, p.x, p.y)) ++refused;
  return refused;
}

}  // namespace qlx
