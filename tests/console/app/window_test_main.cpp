// The window tests need one QApplication for the whole run.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/qt/interface_language.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says so for every window it cannot raise or resize to a hint.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (previousHandler) {
    previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  }
}

// The offscreen platform's own screen is 800 by 800; the windows are tested on the screen the
// test script's X server has, 1600 by 1000, where a main window with its two companions fits.
QByteArray OffscreenWithDesktopScreen(const QTemporaryDir& dir) {
  QFile config(dir.filePath(QStringLiteral("screen.json")));
  if (!config.open(QIODevice::WriteOnly)) return "offscreen";
  config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600,
                  "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.close();
  return "offscreen:configfile=" + QFile::encodeName(config.fileName());
}

}  // namespace

int main(int argc, char** argv) {
  const QTemporaryDir dir;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    qputenv("QT_QPA_PLATFORM", OffscreenWithDesktopScreen(dir));
  }
  previousHandler = qInstallMessageHandler(QuietOffscreenNotes);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qlx"));
#ifdef QLX_TEST_WINDOWS_IN_ENGLISH
  // The English windows' tests: the translation the installed console loads for --lang en.
  constexpr auto kLanguage = qlx::platform::Language::English;
#else
  // Chinese, as qlx starts: its own texts as written, Qt's own from Qt's translation.
  constexpr auto kLanguage = qlx::platform::Language::Chinese;
#endif
  if (!qlx::platform::InstallLanguage(app, QStringLiteral("qlx"), kLanguage)) return 1;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
