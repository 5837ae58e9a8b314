#include "editor_run.h"

#include <QApplication>
#include <QImage>
#include <cstdio>

#include "plotwick_window.h"

int RunEditorWindow(QApplication& app) {
  CPlotwickDlg window;
  window.show();
  return app.exec();
}

int SaveEditorScreenshot(QApplication& app, const QString& path) {
  CPlotwickDlg window;
  QString failure;
  PlotwickHooks hooks = PlotwickHooks::Dialogs();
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
  if (!window.grab().toImage().save(path, "PNG")) {
    std::fprintf(stderr, "plotwick: cannot write %s\n", path.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
