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
#include <QDoubleSpinBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

#include "console/axes/control_panel.h"
#include "console/main/main_window.h"
#include "console/params/parameter_window.h"
#include "console/run/run_state.h"
#include "console/ui/run_analysis_window.h"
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
bool SaveDesktop(MainWindow& window, const QDir& dir, const char* name) {
  QRect shown = window.frameGeometry();
  for (QWidget* other :
       {static_cast<QWidget*>(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))),
        static_cast<QWidget*>(window.findChild<ControlPanel*>(QStringLiteral("controlPanel")))}) {
    shown = shown.united(other->frameGeometry());
  }
  shown = shown.marginsAdded(QMargins(8, 8, 8, 8)).intersected(window.screen()->geometry());
  const QString path = dir.filePath(QString::fromLatin1(name));
  const QPixmap picture =
      window.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
  if (picture.isNull() || !picture.save(path)) {
    std::fprintf(stderr, "qlx_window_shots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// The main window streaming `file` (a sine of its own when empty), and with it the parameter
// window and the desktop; in English only the main window.
bool SaveMainWindows(const QDir& out, bool english, const QString& file) {
  qlx::test::ConsoleEnvironment environment;
  const std::filesystem::path trajectory = !file.isEmpty()
                                               ? std::filesystem::path(file.toStdString())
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
    return false;
  }
  session.Params().findChild<QPushButton*>(QStringLiteral("enableButton"))->click();
  session.Settle();
  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  window.writeRunState(qlx::RunState::Run);
  // About ten seconds fill the chart's hundred monitor samples: all of them taken while the
  // drive moves once the oldest has left zero.
  if (!qlx::test::RunUntil([&] { return window.History().Samples(0).front() != 0; })) {
    std::fprintf(stderr, "qlx_window_shots: the chart did not fill\n");
    return false;
  }
  session.Params().findChild<QPushButton*>(QStringLiteral("readOnceButton"))->click();
  session.Settle();
  if (english) {
    return Save(&window, out, "qlx-main-en.png") && SaveDesktop(window, out, "qlx-desktop-en.png");
  }
  return Save(&window, out, "qlx-main.png") &&
         Save(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow")), out,
              "qlx-params.png") &&
         SaveDesktop(window, out, "qlx-desktop.png");
}

// A sine of 2000 pulses, a cycle a second at 5 ms a point, as relative positions: what the run
// analysis window shows after it was streamed once.
std::string FiveMsSineText() {
  std::vector<std::pair<int, int>> points;
  constexpr int kPoints = 400;
  int previous = 0;
  for (int k = 0; k < kPoints; ++k) {
    const int position = static_cast<int>(std::lround(2000 * std::sin(2 * M_PI * k / 200)));
    points.emplace_back(position - previous, 0);
    previous = position;
  }
  return qlx::test::TrajectoryText(kPoints, 5, points);
}

// The run analysis window after one pass of a sine streamed from the main window into a drive
// that follows with a 20 ms lag, with a threshold of 150 pulses.
bool SaveRunAnalysis(const QDir& dir, const char* name) {
  qlx::test::ConsoleEnvironment environment;
  qlx::sim::BusOptions options = qlx::test::FastBus();
  options.timing.baud = 115200;
  qlx::test::ConsoleOnBus session(environment, options);
  MainWindow& window = session.Window();
  session.Load(environment.WriteFile("sine.txt", FiveMsSineText()));
  session.Bus().WriteRegister(1, 313, 5);
  if (!session.Connect()) return false;
  session.Params().findChild<QPushButton*>(QStringLiteral("enableButton"))->click();
  session.Settle();
  auto* stream = window.findChild<QPushButton*>(QStringLiteral("streamButton"));
  stream->click();
  window.writeRunState(qlx::RunState::Run);
  qlx::test::RunUntil([&] { return session.Bus().Consumed(1).count >= 300; });
  stream->click();
  qlx::ui::RunAnalysisWindow* analysis = nullptr;
  qlx::test::RunUntil([&] {
    analysis = window.findChild<qlx::ui::RunAnalysisWindow*>(QStringLiteral("runAnalysis"));
    return analysis && analysis->isVisible();
  });
  if (!analysis) {
    std::fprintf(stderr, "qlx_window_shots: no run analysis came\n");
    return false;
  }
  analysis->findChild<QDoubleSpinBox*>(QStringLiteral("threshold"))->setValue(150);
  analysis->resize(1000, 760);
  QTest::qWait(300);
  return Save(analysis, dir, name);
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

  // The console's port belongs to one session at a time: the main windows' first, then the run
  // analysis's.
  if (!SaveMainWindows(out, english, args.size() > 2 ? args[2] : QString())) return 1;
  return SaveRunAnalysis(out, english ? "qlx-run-analysis-en.png" : "qlx-run-analysis.png") ? 0 : 1;
}
