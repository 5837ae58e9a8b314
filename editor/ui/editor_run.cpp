/*
 * Two ways to start the editor window: one shows it, optionally opens a speed-position file and
 * runs the event loop; the other draws once, grabs the window into a PNG file and reports any
 * failure on stderr with exit code 1.
 */
#include "editor/ui/editor_run.h"

#include <QApplication>
#include <QImage>
#include <cstdio>

#include "editor/ui/plotwick_window.h"
#include "platform/atomic_file.h"
#include "platform/qt/image_file.h"

int RunEditorWindow(QApplication& app, const QString& file) {
  PlotwickWindow window;
  window.show();
  if (!file.isEmpty()) window.OpenTrajectoryFile(file);
  return app.exec();
}

int SaveEditorScreenshot(QApplication& app, const QString& path) {
  PlotwickWindow window;
  QString failure;
  PlotwickHooks hooks = PlotwickHooks::Dialogs();
  // The error hook stores the message instead of showing a dialog, so a failed draw is detected
  // below; a later message overwrites an earlier one.
  hooks.showError = [&failure](QWidget*, const QString& text) { failure = text; };
  window.SetHooks(hooks);
  window.show();
  app.processEvents();
  window.DrawTrajectory();
  app.processEvents();
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "plotwick: %s\n", failure.toLocal8Bit().constData());
    return 1;
  }
  try {
    qlx::platform::SavePngAtomically(window.grab().toImage(), path);
  } catch (const qlx::platform::FileWriteError& error) {
    std::fprintf(stderr, "plotwick: %s\n", error.what());
    return 1;
  }
  return 0;
}
