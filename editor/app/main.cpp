// plotwick: the trajectory editor. Without arguments it opens the editor window; with
// arguments it runs without one.
#include <QApplication>
#include <QString>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "editor_run.h"
#include "formula_commands.h"
#include "png_command.h"
#include "qlx_version.h"
#include "trajectory_command.h"

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::cerr << "plotwick: " << command.error << " (see plotwick --help)\n";
    return 2;
  }
  switch (command.action) {
    case CommandLine::Action::Window: {
      QApplication app(argc, argv);
      // Ties the window to plotwick.desktop (its icon and name in Wayland task bars).
      QApplication::setDesktopFileName(QStringLiteral("plotwick"));
      return RunEditorWindow(app);
    }
    case CommandLine::Action::Screenshot: {
      QApplication app(argc, argv);
      return SaveEditorScreenshot(app, QString::fromLocal8Bit(command.imagePath.c_str()));
    }
    case CommandLine::Action::Help:
      std::cout << UsageText();
      return 0;
    case CommandLine::Action::Version:
      std::cout << qlx::VersionText("plotwick");
      return 0;
    case CommandLine::Action::Trajectory:
      if (!command.imagePath.empty()) return RunTrajectoryPngCommand(command, argc, argv, std::cerr);
      return RunTrajectoryCommand(command, std::cerr);
    default:
      return RunFormulaCommand(command, std::cout);
  }
}
