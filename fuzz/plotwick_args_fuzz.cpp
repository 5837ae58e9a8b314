// plotwick's command line: the input, cut at NUL bytes, is the argument list.
//  - Parsing never fails in any other way than with a one-line reason (no exception escapes).
//  - A usable command line asks for exactly one thing, with what that thing needs; the window
//    takes no other argument than its language.
//  - The formula faces print one line for whatever formula they are given.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/command_line.h"
#include "editor/app/formula_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) arguments.push_back(current);

  const CommandLine command = ParseCommandLine(arguments);
  if (!command.error.empty()) {
    if (command.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  // The window's language is one of the two, or not given.
  if (command.language != "" && command.language != "zh" && command.language != "en") std::abort();
  using Action = CommandLine::Action;
  switch (command.action) {
    case Action::Window:
      // Only a language and a file to open go with the window.
      if (!arguments.empty() && command.language.empty() && command.openPath.empty() &&
          arguments != std::vector<std::string>{"--"})
        std::abort();
      break;
    case Action::Help:
    case Action::Version: break;
    case Action::Screenshot:
      if (command.imagePath.empty()) std::abort();
      break;
    case Action::Trajectory: {
      const qlx::TrajectoryJob& job = command.trajectory;
      if (job.formula.has_value() == job.keyPoints.has_value()) std::abort();
      if (job.outputPath.empty() && job.csvPath.empty() && command.imagePath.empty()) std::abort();
      break;
    }
    case Action::Evaluate:
    case Action::Normalise:
    case Action::Derive: {
      std::ostringstream out;
      RunFormulaCommand(command, out);
      const std::string printed = out.str();
      if (printed.empty() || printed.back() != '\n' || printed.find('\n') != printed.size() - 1)
        std::abort();
      break;
    }
  }
  return 0;
}
