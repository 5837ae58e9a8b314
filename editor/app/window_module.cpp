// The entry of plotwick's window module.
#include "editor/app/window_module.h"

#include <QApplication>
#include <QString>
#include <iostream>
#include <optional>
#include <string>

#include "editor/app/png_command.h"
#include "editor/ui/editor_run.h"
#include "editor/ui/plotwick_window.h"
#include "platform/qt/display_check.h"
#include "platform/qt/interface_language.h"

namespace {

// Before the window is built: its texts are looked up as it is built.
void ChooseWindowLanguage(QApplication& app, const CommandLine& command) {
  using qlx::platform::Language;
  // The --lang code, the QLX_LANG environment variable and the language saved in plotwick's
  // settings are all handed to ChooseLanguage, which picks among them.
  const Language language = qlx::platform::ChooseLanguage(
      qlx::platform::LanguageFromCode(command.language), qEnvironmentVariable("QLX_LANG"),
      qlx::platform::SavedLanguage(PlotwickSettingsPath()));
  qlx::platform::InstallLanguage(app, QStringLiteral("plotwick"), language);
}

std::string NoDisplayText() {
  return qlx::platform::NoDisplayText(
      "plotwick", "the editor window",
      "Without a display plotwick works from the command line: --formula F or --keypoints "
      "LIST with\n--output FILE, --csv FILE or --png FILE, and --eval F (plotwick --help lists "
      "them).");
}

}  // namespace

// C linkage and default visibility keep the plain name exported, so dlsym can find it by
// kPlotwickWindowEntry.
extern "C" __attribute__((visibility("default"))) int PlotwickWindowMain(const CommandLine* command,
                                                                         int* argc, char** argv) {
  const bool window = command->action == CommandLine::Action::Window ||
                      command->action == CommandLine::Action::Screenshot;
  // Only the window and the screenshot need a display; a trajectory with --png runs on the
  // offscreen platform and skips this check.
  if (window && !qlx::platform::DisplayNamed(*argc, argv)) {
    std::cerr << NoDisplayText();
    return 1;
  }
  switch (command->action) {
    case CommandLine::Action::Window: {
      // The guard, given the no-display text, lives only while QApplication is constructed; it is
      // reset as soon as the constructor returns.
      std::optional<qlx::platform::DisplayFailureGuard> guard(std::in_place, NoDisplayText());
      QApplication app(*argc, argv);
      guard.reset();
      // Ties the window to plotwick.desktop (its icon and name in Wayland task bars).
      QApplication::setDesktopFileName(QStringLiteral("plotwick"));
      // Needs the QApplication that now exists, and must run before the window's texts are looked
      // up.
      ChooseWindowLanguage(app, *command);
      return RunEditorWindow(app, QString::fromLocal8Bit(command->openPath.c_str()));
    }
    case CommandLine::Action::Screenshot: {
      std::optional<qlx::platform::DisplayFailureGuard> guard(std::in_place, NoDisplayText());
      QApplication app(*argc, argv);
      guard.reset();
      ChooseWindowLanguage(app, *command);
      // Same start-up as the window, but the first page is drawn and saved to imagePath instead of
      // shown.
      return SaveEditorScreenshot(app, QString::fromLocal8Bit(command->imagePath.c_str()));
    }
    // main sends only Window, Screenshot and a Trajectory with an image path here, so what remains
    // is the --png trajectory.
    default: return RunTrajectoryPngCommand(*command, *argc, argv, std::cerr);
  }
}
