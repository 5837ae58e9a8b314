// trajectory_command.h - plotwick's headless trajectory: make it and write the files.
#pragma once

#include <functional>
#include <ostream>

#include "editor/app/command_line.h"

// Runs a CommandLine::Action::Trajectory command. On failure writes "plotwick: <reason>" as one
// line to `err`. Returns the exit status: 0 on success, 1 when the trajectory cannot be made or
// a file cannot be written (nothing is written then, an existing file stays as it was).
int RunTrajectoryCommand(const CommandLine& command, std::ostream& err);

// A formula that ends in an operator, an empty formula, and a period of 0 or below still make
// their trajectory, as in the window, which warns about them; so does this: "plotwick: warning:
// ..." as one line each to `err`.
void WarnAboutTheFormula(const CommandLine& command, std::ostream& err);

// Runs `work`; when it throws, writes "plotwick: <reason>" as one line to `err`. Returns the exit
// status: 0 when `work` ran through, 1 otherwise.
int RunReportingFailure(const std::function<void()>& work, std::ostream& err);
