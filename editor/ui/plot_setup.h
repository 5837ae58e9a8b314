#pragma once
// How the editor sets up and fills its three plots.

#include "editor/generation/trajectory_types.h"

class CurvePlot;

// Margins 50, 5, 5, 20, a dotted grid and the Lines trace style.
void SetUpEditorPlot(CurvePlot& plot);

// Shows a trajectory's position, velocity and acceleration in the three stacked plots, with
// their left edges lined up (the widest labels decide), so the time axes stay aligned.
void ShowTrajectory(CurvePlot* const (&plots)[3], const qlx::GeneratedTrajectory& trajectory);
