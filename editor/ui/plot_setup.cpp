#include "plot_setup.h"

#include "curve_ctrl.h"
#include "plot_fill.h"

void SetUpEditorPlot(CCurveCtrl& plot) {
  plot.gridPenStyle = Qt::DotLine;
  plot.leftMargin = 50;
  plot.topMargin = 5;
  plot.rightMargin = 5;
  plot.bottomMargin = 20;
  plot.traceStyle = CCurveCtrl::TraceStyle::Lines;
}

void ShowSeries(CCurveCtrl& plot, const std::string& curveName, const qlx::PlotSeries& series) {
  qlx::ResetPlot(plot, curveName);
  qlx::AddSeries(plot, curveName, series);
  plot.update();
}
