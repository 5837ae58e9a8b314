// plotwick: the trajectory editor. With arguments it runs without a window.
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "formula_commands.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::cerr << "plotwick: " << command.error << "\n" << UsageText();
    return 2;
  }
  switch (command.action) {
    case CommandLine::Action::Window:  // the editor window is not built yet: show the usage
    case CommandLine::Action::Help:
      std::cout << UsageText();
      return 0;
    default:
      return RunFormulaCommand(command, std::cout);
  }
}
