// command_line.h - what plotwick is asked to do by its arguments.
#pragma once

#include <string>
#include <vector>

#include "editor/generation/trajectory_job.h"

struct CommandLine {
  enum class Action {
    Window,      // no arguments (or only --lang, or a FILE): the editor window
    Help,        // --help
    Version,     // --version
    Evaluate,    // --eval F
    Normalise,   // --normalise F
    Derive,      // --derive F
    Trajectory,  // --formula F | --keypoints LIST [--method M], with --output, --csv and/or --png
    Screenshot,  // --screenshot FILE: the window with its first page drawn, saved as PNG
  };
  Action action = Action::Window;
  std::string formula;            // the formula of --eval, --normalise or --derive
  std::string imagePath;          // the file of --screenshot, or of --png with a trajectory
  std::string language;           // --lang zh|en: the window's language; empty when not given
  std::string openPath;           // FILE: a speed-position file the window shows; may be empty
  std::string error;              // set when the arguments cannot be used; says why, in one line
  qlx::TrajectoryJob trajectory;  // what --formula/--keypoints ... ask to make and write
};

// `arguments` without the program name, read as every program of the tool set reads its options
// (common/options): the value as the next argument or after "=" (--eval=F, --eval -x). An
// argument that is no option is a file for the window to open.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
