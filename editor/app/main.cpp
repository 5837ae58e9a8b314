// plotwick: the trajectory editor. With arguments it runs without a window.
#include <QApplication>
#include <QString>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "editor_run.h"
#include "formula_commands.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::cerr << "plotwick: " << command.error << "\n" << UsageText();
    return 2;
  }
  switch (command.action) {
    case CommandLine::Action::Window: {
      QApplication app(argc, argv);
      return RunEditorWindow(app);
    }
    case CommandLine::Action::Screenshot: {
      QApplication app(argc, argv);
      return SaveEditorScreenshot(app, QString::fromLocal8Bit(command.imagePath.c_str()));
    }
    case CommandLine::Action::Help:
      std::cout << UsageText();
      return 0;
    default:
      return RunFormulaCommand(command, std::cout);
  }
}
