// qlx: the drive test console.
#include <QApplication>

#include <cstdio>

#include "main_window.h"
#include "signal_closer.h"
#include "start_options.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qlx"));

  QString error;
  const auto options = qlx::app::ParseStartOptions(QApplication::arguments(), &error);
  if (!options) {
    std::fprintf(stderr, "qlx: %s\n", qPrintable(error));
    return 2;
  }
  if (options->help) {
    std::fputs(qPrintable(qlx::app::StartOptionsHelp()), stdout);
    return 0;
  }

  CQLXDlg window;
  window.presetPort(options->port, options->baud);
  window.setConnectAtStart(options->connect);
  qlx::app::SignalCloser closer(&window);
  QObject::connect(&window, &CQLXDlg::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  window.show();
  return app.exec();
}
