// Renders the console's main window and parameter window, connected to a virtual drive that
// runs a streamed trajectory, into PNG files, and the part of the screen that shows them with the
// control panel.
//
//   qlx_window_shots OUTPUT_DIR [TRAJECTORY_FILE]
//
// With QLX_LANG=en it takes the main window in English instead: qlx-main-en.png.
// Without a trajectory file it streams a sine of 100 points, 40 ms apart (relative positions).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

#include "console/axes/control_panel.h"
#include "console/main/main_window.h"
#include "console/params/parameter_window.h"
#include "console/run/run_state.h"
#include "platform/qt/interface_language.h"
#include "tests/console/app/window_fixture.h"

namespace {

std::string SineText() {
  std::vector<std::pair<int, int>> points;
  constexpr int kPoints = 100;
  int previous = 0;
  for (int k = 0; k < kPoints; ++k) {
    const int position =
        static_cast<int>(std::lround(20000 * std::sin(2 * M_PI * (k + 1) / kPoints)));
    points.emplace_back(position - previous, (position - previous) / 10);
    previous = position;
  }
  return qlx::test::TrajectoryText(kPoints, 40, points);
}

bool Save(QWidget* widget, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (!widget->grab().save(path)) {
    std::fprintf(stderr, "qlx_window_shots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// The three windows as they opened on the screen: the control panel, the main window and the
// parameter window side by side.
bool SaveDesktop(MainWindow& window, const QDir& dir) {
  QRect shown = window.frameGeometry();
  for (QWidget* other :
       {static_cast<QWidget*>(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))),
        static_cast<QWidget*>(window.findChild<ControlPanel*>(QStringLiteral("controlPanel")))}) {
    shown = shown.united(other->frameGeometry());
  }
  shown = shown.marginsAdded(QMargins(8, 8, 8, 8)).intersected(window.screen()->geometry());
  const QString path = dir.filePath(QStringLiteral("qlx-desktop.png"));
  const QPixmap picture =
      window.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
  if (picture.isNull() || !picture.save(path)) {
    std::fprintf(stderr, "qlx_window_shots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qlx"));
  const bool english =
      qlx::platform::ChooseLanguage(std::nullopt, qEnvironmentVariable("QLX_LANG"), std::nullopt) ==
      qlx::platform::Language::English;
  if (english && !qlx::platform::InstallLanguage(app, QStringLiteral("qlx"),
                                                 qlx::platform::Language::English)) {
    return 1;
  }
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: qlx_window_shots OUTPUT_DIR [TRAJECTORY_FILE]\n");
    return 2;
  }
  const QDir out(args[1]);
  QDir().mkpath(out.path());

  qlx::test::ConsoleEnvironment environment;
  const std::filesystem::path trajectory = args.size() > 2
                                               ? std::filesystem::path(args[2].toStdString())
                                               : environment.WriteFile("sine.txt", SineText());

  qlx::sim::BusOptions options = qlx::test::FastBus();
  options.timing.baud = 115200;  // a real line's pace
  qlx::test::ConsoleOnBus session(environment, options);
  // The windows stay where the console put them when they opened.
  MainWindow& window = session.Window();
  window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))
      ->setCurrentIndex(1);  // actual position
  window.findChild<QComboBox*>(QStringLiteral("channel2Combo"))
      ->setCurrentIndex(3);  // actual speed
  session.Load(trajectory);
  // At 115200 baud the feed step sends about 45 points a second beside the monitor's
  // requests: a 40 ms period keeps the drive's queue filled.
  session.Bus().WriteRegister(1, 313, 40);
  if (!session.Connect()) {
    std::fprintf(stderr, "qlx_window_shots: the virtual drive did not answer\n");
    return 1;
  }
  session.Params().findChild<QPushButton*>(QStringLiteral("enableButton"))->click();
  session.Settle();
  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  window.writeRunState(qlx::RunState::Run);
  // About ten seconds fill the chart's hundred monitor samples: all of them taken while the
  // drive moves once the oldest has left zero.
  if (!qlx::test::RunUntil([&] { return window.History().Samples(0).front() != 0; })) {
    std::fprintf(stderr, "qlx_window_shots: the chart did not fill\n");
    return 1;
  }
  session.Params().findChild<QPushButton*>(QStringLiteral("readOnceButton"))->click();
  session.Settle();
  if (english) return Save(&window, out, "qlx-main-en.png") ? 0 : 1;
  const bool ok = Save(&window, out, "qlx-main.png") &&
                  Save(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow")), out,
                       "qlx-params.png") &&
                  SaveDesktop(window, out);
  return ok ? 0 : 1;
}
