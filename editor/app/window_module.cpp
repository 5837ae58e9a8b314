// The entry of plotwick's window module.
#include "window_module.h"

#include <QApplication>
#include <QString>
#include <iostream>

#include "editor_run.h"
#include "png_command.h"

extern "C" __attribute__((visibility("default"))) int PlotwickWindowMain(const CommandLine* command, int* argc,
                                                                          char** argv) {
  switch (command->action) {
    case CommandLine::Action::Window: {
      QApplication app(*argc, argv);
      // Ties the window to plotwick.desktop (its icon and name in Wayland task bars).
      QApplication::setDesktopFileName(QStringLiteral("plotwick"));
      return RunEditorWindow(app);
    }
    case CommandLine::Action::Screenshot: {
      QApplication app(*argc, argv);
      return SaveEditorScreenshot(app, QString::fromLocal8Bit(command->imagePath.c_str()));
    }
    default:
      return RunTrajectoryPngCommand(*command, *argc, argv, std::cerr);
  }
}
