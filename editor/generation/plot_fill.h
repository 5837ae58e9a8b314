// Filling the editor's three plots from the series of a draw.
#pragma once

#include <cstddef>
#include <string>

#include "editor/generation/trajectory_types.h"
#include "widgets/curve/curve_model.h"

namespace qlx {

// Curve names of the position, velocity and acceleration plots.
inline constexpr const char* kPositionCurve = "pos";
inline constexpr const char* kVelocityCurve = "vel";
inline constexpr const char* kAccelerationCurve = "acc";

// Empties a plot for a new draw: no curves, every range extreme 0 (so the ranges include zero),
// and one visible curve of the given name.
void ResetPlot(CurveModel& plot, const std::string& curveName);

// Adds the series point by point to the named curve; returns how many points were refused
// (points that are not finite numbers, or a curve that does not exist).
std::size_t AddSeries(CurveModel& plot, const std::string& curveName, const PlotSeries& series);

}  // namespace qlx
