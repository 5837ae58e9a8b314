// plotwick: the trajectory editor. Without arguments it opens the editor window; with
// arguments it runs without one. The window code is loaded only when it is needed.
#include <iostream>
#include <string>
#include <vector>

#include "common/options/option_parser.h"
#include "editor/app/command_line.h"
#include "editor/app/formula_commands.h"
#include "editor/app/trajectory_command.h"
#include "editor/app/window_module.h"
#include "qlx_version.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::cerr << qlx::options::UsageErrorLine("plotwick", command.error) << '\n';
    return 2;
  }
  switch (command.action) {
    case CommandLine::Action::Window:
    case CommandLine::Action::Screenshot: return RunInWindowModule(command, argc, argv);
    case CommandLine::Action::Help: std::cout << UsageText(); return 0;
    case CommandLine::Action::Version: std::cout << qlx::VersionText("plotwick"); return 0;
    case CommandLine::Action::Trajectory:
      if (!command.imagePath.empty()) return RunInWindowModule(command, argc, argv);
      return RunTrajectoryCommand(command, std::cerr);
    default: return RunFormulaCommand(command, std::cout);
  }
}
