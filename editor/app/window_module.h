// window_module.h - plotwick's window and plot pictures, which need Qt Widgets. They live in a
// module of their own that plotwick loads only when it opens a window or draws a picture, so the
// headless faces (--formula with --output or --csv, --eval, ...) start without loading Qt.
#pragma once

#include "editor/app/command_line.h"

// The module's one entry, looked up by this name. Runs the window, the screenshot or a
// trajectory with --png; returns the exit status.
extern "C" int PlotwickWindowMain(const CommandLine* command, int* argc, char** argv);
inline constexpr const char* kPlotwickWindowEntry = "PlotwickWindowMain";

// Loads the module (from the library folder beside plotwick's own) and runs its entry. When the
// module cannot be loaded, says so on stderr and returns 1.
int RunInWindowModule(const CommandLine& command, int& argc, char** argv);
