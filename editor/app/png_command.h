// png_command.h - plotwick's headless trajectory with a picture of its three plots (--png).
#pragma once

#include <ostream>

#include "editor/app/command_line.h"

// Makes the trajectory of a CommandLine::Action::Trajectory command, writes the files it names
// (as RunTrajectoryCommand does) and then the plots as a PNG to command.imagePath. Runs Qt on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, so no display is needed. On failure
// writes "plotwick: <reason>" as one line to `err` and returns 1; 0 on success.
int RunTrajectoryPngCommand(const CommandLine& command, int& argc, char** argv, std::ostream& err);
