#pragma once
// The three plots of a trajectory (position, velocity, acceleration) as one picture, drawn by the
// same widgets the window shows; works without a display on the offscreen platform.

#include <QImage>
#include <QString>

#include "editor/generation/trajectory_types.h"

// Plots stacked top to bottom, each width x plotHeight pixels.
QImage RenderTrajectoryPlots(const qlx::GeneratedTrajectory& trajectory, int width = 800,
                             int plotHeight = 220);

// Writes RenderTrajectoryPlots as a PNG file, replacing an existing one only once the new one is
// complete. Throws platform::FileWriteError (a std::runtime_error) when it cannot.
void SaveTrajectoryPlotsPng(const qlx::GeneratedTrajectory& trajectory, const QString& path);
