// The qlx program's command line and its handling of SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <kolvane.h>

#include <csignal>
#include <filesystem>

#include "console/app/console_windows.h"
#include "console/app/signal_closer.h"
#include "console/app/start_options.h"
#include "console/comm/param_rows.h"
#include "console/main/main_window.h"
#include "console/params/parameter_window.h"
#include "console/ui/console_session.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/patient_link.h"

namespace qlx::test {
namespace {

using app::ParseStartOptions;

// Each case gives the arguments, whether they parse, and the port, baud and connect flag expected;
// the failures are a missing or empty value, an unaccepted baud of 12345, a value on the bare
// --connect flag, an unknown option, a second file and an empty argument.
TEST(StartOptionsTest, AcceptsPortBaudAndConnectAndRejectsTheRest) {
  struct Case {
    QStringList arguments;
    bool ok;
    QString port;
    QString baud;
    bool connect;
  };
  const Case cases[] = {
      {{"qlx"}, true, "", "", false},
      {{"qlx", "--port", "/tmp/qlx-drive"}, true, "/tmp/qlx-drive", "", false},
      {{"qlx", "--port=COM3", "--connect"}, true, "COM3", "", true},
      {{"qlx", "--connect", "--baud", "115200", "--port", "/dev/pts/4"},
       true,
       "/dev/pts/4",
       "115200",
       true},
      {{"qlx", "--port"}, false, "", "", false},
      {{"qlx", "--port="}, false, "", "", false},
      {{"qlx", "--baud", "12345"}, false, "", "", false},
      {{"qlx", "--connect=yes"}, false, "", "", false},
      {{"qlx", "--verbose"}, false, "", "", false},
      {{"qlx", "a.txt", "b.txt"}, false, "", "", false},  // one file to open at most
      {{"qlx", ""}, false, "", "", false},
  };
  for (const Case& c : cases) {
    QString error;
    const auto options = ParseStartOptions(c.arguments, &error);
    // On failure no options come back and the error text is filled; only successes compare fields.
    ASSERT_EQ(options.has_value(), c.ok) << c.arguments.join(' ').toStdString();
    if (!c.ok) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    EXPECT_EQ(options->port, c.port);
    EXPECT_EQ(options->baud, c.baud);
    EXPECT_EQ(options->connect, c.connect);
  }
  // A null error pointer is accepted. --lang takes en or zh, separated or after "="; with no value
  // or another one the whole parse fails, and without --lang the language stays unset.
  EXPECT_EQ(ParseStartOptions({"qlx", "--lang", "en"}, nullptr)->language,
            platform::Language::English);
  EXPECT_EQ(ParseStartOptions({"qlx", "--lang=zh"}, nullptr)->language,
            platform::Language::Chinese);
  EXPECT_FALSE(ParseStartOptions({"qlx"}, nullptr)->language.has_value());
  for (const QStringList& wrong :
       {QStringList{"qlx", "--lang"}, QStringList{"qlx", "--lang", "de"}}) {
    EXPECT_FALSE(ParseStartOptions(wrong, nullptr).has_value()) << wrong.join(' ').toStdString();
  }
  // qlx FILE: the trajectory file the main window loads at start, also after "--".
  EXPECT_EQ(ParseStartOptions({"qlx", "sine.txt", "--connect"}, nullptr)->file, "sine.txt");
  // After "--" an argument starting with a dash is taken as the file, not as an option.
  EXPECT_EQ(ParseStartOptions({"qlx", "--", "-odd.txt"}, nullptr)->file, "-odd.txt");
  EXPECT_TRUE(ParseStartOptions({"qlx"}, nullptr)->file.isEmpty());
  EXPECT_TRUE(ParseStartOptions({"qlx", "--help"}, nullptr)->help);
  EXPECT_TRUE(ParseStartOptions({"qlx", "--version"}, nullptr)->version);
  // --version takes no value, so "=1" fails the parse.
  EXPECT_FALSE(ParseStartOptions({"qlx", "--version=1"}, nullptr).has_value());
}

// qlx judges its arguments before QApplication exists, when Qt's own options are still there:
// only those (a single dash, other than -h) wait for QApplication to take them out.
TEST(StartOptionsTest, QtOptionsAreToldApartFromQlxOnes) {
  // Only a single-dash option other than -h gives true; an unknown double-dash option such as
  // --verbose gives false, since qlx's own parsing refuses it.
  const std::pair<QStringList, bool> cases[] = {
      {{"qlx"}, false},
      {{"qlx", "--port", "/dev/ttyUSB0", "--connect"}, false},
      {{"qlx", "-h"}, false},
      {{"qlx", "--verbose"}, false},
      {{"qlx", "-platform", "offscreen", "--connect"}, true},
      {{"qlx", "--connect", "-reverse"}, true},
  };
  for (const auto& [arguments, mayHold] : cases) {
    EXPECT_EQ(app::MayHoldQtOptions(arguments), mayHold) << arguments.join(' ').toStdString();
  }
}

// `qlx --port PATH --connect` on a first run, where the baud cell is empty, connects at 115200.
TEST(StartOptionsTest, PresetPortConnectsAtStart) {
  // The run with an empty baud proves the 115200 default, since both runs must end connected at
  // that rate.
  for (const QString& baud : {QStringLiteral("115200"), QString()}) {
    ConsoleEnvironment environment;
    sim::DriveSim bus(FastBus());
    bus.Start();
    {
      app::ConsoleWindows windows;
      windows.SetHooks(environment.Hooks());
      // The port comes from the simulated drive's path, so the parameter cell must show exactly
      // that path.
      windows.PresetPort(QString::fromStdString(bus.SlavePath()), baud);
      windows.SetConnectAtStart(true);
      MainWindow& window = windows.Main();
      window.Session().Link().SetTiming(PatientTiming(window.Session().Link().Timing()));
      window.show();
      // The parameter window appears only after the main window is shown and events run, so the
      // test waits for it.
      ASSERT_TRUE(RunUntil([&] {
        return window.findChild<ParameterWindow*>(QStringLiteral("paramWindow")) != nullptr;
      }));
      EXPECT_EQ(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))
                    ->CellText(param_row::kPort)
                    .toStdString(),
                bus.SlavePath());
      // The connect button switching to its disconnect text marks the connection made at start.
      EXPECT_TRUE(RunUntil([&] {
        return window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))
                   ->findChild<QPushButton*>(QStringLiteral("connectButton"))
                   ->text() == "断开";
      })) << "baud '"
          << baud.toStdString() << "'";
      EXPECT_EQ(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))
                    ->CellText(param_row::kBaudRate),
                "115200");
      // A running monitor timer shows that the connection also started polling.
      EXPECT_TRUE(MainTimer(window, "monitorTimer")->isActive());
    }
    // The windows' scope has closed by now, so they are gone before the simulated bus stops.
    bus.Stop();
  }
}

TEST(SignalCloserTest, TerminationSignalsCloseTheWindowAndSaveTheSettings) {
  // Each signal gets a fresh environment, so the config file cannot be left over from the previous
  // one.
  for (int signalNumber : {SIGTERM, SIGINT}) {
    ConsoleEnvironment environment;
    ui::ConsoleSession session;
    MainWindow window(session);
    window.SetHooks(environment.Hooks());
    window.show();
    app::SignalCloser closer(&window);
    QSignalSpy closed(&window, &MainWindow::closed);
    // The config file is absent before the signal, so its presence afterwards shows that closing
    // saved the settings.
    ASSERT_FALSE(std::filesystem::exists(environment.ConfigFile()));
    std::raise(signalNumber);
    // The close arrives through the event loop rather than inside raise, so the test waits until
    // the closed signal has fired once.
    ASSERT_TRUE(RunUntil([&] { return closed.count() == 1; })) << signalNumber;
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(std::filesystem::exists(environment.ConfigFile()));
  }
}

}  // namespace
}  // namespace qlx::test
