// formula_commands.h - plotwick's command-line faces of the formula engine.
#pragma once

#include <ostream>

#include "editor/app/command_line.h"

// Runs --eval, --normalise or --derive: prints the result text, or the engine's error text, on
// one line. Returns the exit status: 0 on success, 1 when the formula fails.
int RunFormulaCommand(const CommandLine& command, std::ostream& out);
