// qlx: the drive test console.
#include <QApplication>

#include <cstdio>
#include <optional>

#include "common/options/option_parser.h"
#include "console/app/console_windows.h"
#include "console/app/signal_closer.h"
#include "console/app/start_options.h"
#include "console/ui/console_settings.h"
#include "platform/qt/display_check.h"
#include "platform/qt/interface_language.h"
#include "qlx_version.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// --help and --version print their text and end the program with status 0.
std::optional<int> AnswerWithoutWindow(const qlx::app::StartOptions& options) {
  if (options.help) {
    std::fputs(qPrintable(qlx::app::StartOptionsHelp()), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(qlx::VersionText("qlx").c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

int RefuseArguments(const QString& error) {
  std::fprintf(stderr, "%s\n", qlx::options::UsageErrorLine("qlx", error.toStdString()).c_str());
  return kExitUsage;
}

std::string NoDisplayText() {
  return qlx::platform::NoDisplayText(
      "qlx", "the console's windows",
      "Without a display, qlxctl does the console's drive operations from a shell (qlxctl "
      "--help);\nor run qlx on a virtual display: xvfb-run qlx.");
}

}  // namespace

int main(int argc, char** argv) {
  // The command line is judged before QApplication connects to a display, so --help, --version
  // and a wrong option are answered on a machine without one too.
  QStringList rawArguments;
  for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
  QString error;
  if (const auto early = qlx::app::ParseStartOptions(rawArguments, &error)) {
    if (const auto status = AnswerWithoutWindow(*early)) return *status;
  } else if (!qlx::app::MayHoldQtOptions(rawArguments)) {
    return RefuseArguments(error);
  }
  if (!qlx::platform::DisplayNamed(argc, argv)) {
    std::fputs(NoDisplayText().c_str(), stderr);
    return kExitFailure;
  }

  std::optional<qlx::platform::DisplayFailureGuard> displayGuard(std::in_place, NoDisplayText());
  QApplication app(argc, argv);
  displayGuard.reset();
  QApplication::setApplicationName(QStringLiteral("qlx"));
  QApplication::setApplicationVersion(QLatin1String(qlx::kVersion));
  // Ties the windows to qlx.desktop (its icon and name in Wayland task bars).
  QApplication::setDesktopFileName(QStringLiteral("qlx"));

  // Qt's own options are gone now; what is left must be qlx's.
  const auto options = qlx::app::ParseStartOptions(QApplication::arguments(), &error);
  if (!options) return RefuseArguments(error);
  if (const auto status = AnswerWithoutWindow(*options)) return *status;

  // Before the first window: every text is looked up as it is built.
  const qlx::platform::Language language =
      qlx::platform::ChooseLanguage(options->language, qEnvironmentVariable("QLX_LANG"),
                                    qlx::platform::SavedLanguage(qlx::ConsoleSettingsPath()));
  qlx::platform::InstallLanguage(app, QStringLiteral("qlx"), language);

  qlx::app::ConsoleWindows windows;
  windows.PresetPort(options->port, options->baud);
  windows.SetConnectAtStart(options->connect);
  MainWindow& window = windows.Main();
  qlx::app::SignalCloser closer(&window);
  QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
  window.show();
  if (!options->file.isEmpty()) window.OpenFile(options->file);
  return app.exec();
}
