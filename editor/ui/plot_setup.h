#pragma once
// How the editor sets up and fills its three plots.

#include <string>

#include "trajectory_types.h"

class CCurveCtrl;

// Margins 50, 5, 5, 20, a dotted grid and the Lines trace style.
void SetUpEditorPlot(CCurveCtrl& plot);

// Refills a plot with one visible curve of the given name holding the series, and repaints it.
void ShowSeries(CCurveCtrl& plot, const std::string& curveName, const qlx::PlotSeries& series);
