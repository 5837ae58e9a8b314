// The entry of plotwick's window module.
#include "editor/app/window_module.h"

#include <QApplication>
#include <QString>
#include <iostream>

#include "editor/app/png_command.h"
#include "editor/ui/editor_run.h"
#include "editor/ui/plotwick_window.h"
#include "platform/qt/interface_language.h"

namespace {

// Before the window is built: its texts are looked up as it is built.
void ChooseWindowLanguage(QApplication& app, const CommandLine& command) {
  using qlx::platform::Language;
  const Language language = qlx::platform::ChooseLanguage(
      qlx::platform::LanguageFromCode(command.language), qEnvironmentVariable("QLX_LANG"),
      qlx::platform::SavedLanguage(PlotwickSettingsPath()));
  qlx::platform::InstallLanguage(app, QStringLiteral("plotwick"), language);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PlotwickWindowMain(const CommandLine* command,
                                                                         int* argc, char** argv) {
  switch (command->action) {
    case CommandLine::Action::Window: {
      QApplication app(*argc, argv);
      // Ties the window to plotwick.desktop (its icon and name in Wayland task bars).
      QApplication::setDesktopFileName(QStringLiteral("plotwick"));
      ChooseWindowLanguage(app, *command);
      return RunEditorWindow(app);
    }
    case CommandLine::Action::Screenshot: {
      QApplication app(*argc, argv);
      ChooseWindowLanguage(app, *command);
      return SaveEditorScreenshot(app, QString::fromLocal8Bit(command->imagePath.c_str()));
    }
    default: return RunTrajectoryPngCommand(*command, *argc, argv, std::cerr);
  }
}
