// command_line.h - what plotwick is asked to do by its arguments.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action {
    Window,     // no arguments: the editor window
    Help,       // --help
    Evaluate,   // --eval F
    Normalise,  // --normalise F
    Derive,     // --derive F
  };
  Action action = Action::Window;
  std::string formula;  // the formula of --eval, --normalise or --derive
  std::string error;    // set when the arguments cannot be used; says why, in one line
};

// `arguments` without the program name. Options take their value as the next argument or after
// "=" (--eval=F), so a formula that starts with "-" can be given as --eval=-x.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
