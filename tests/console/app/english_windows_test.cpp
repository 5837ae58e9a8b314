// The console's windows in English: this binary runs with qlx's English translation installed
// (window_test_main.cpp). Every window, built for real and shown offscreen, is walked widget by
// widget.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "console/app/console_windows.h"
#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/axes/path_window_2d.h"
#include "console/axes/path_window_3d.h"
#include "console/comm/param_rows.h"
#include "console/main/main_window.h"
#include "console/main/qlx_status_bar.h"
#include "console/params/parameter_window.h"
#include "console/ui/run_analysis_window.h"
#include "platform/qt/interface_language.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/english_texts.h"
#include "tests/support/window_parts.h"
#include "widgets/program/about_dialog.h"

namespace qlx::test {
namespace {

// The parameter table's value column holds what SysConfig.ini, the backups and the drive carry
// (option values such as "网络模式"): data, not window text.
bool IsParamValue(const QTableWidget* grid, int /*row*/, int column) {
  return grid->objectName() == QLatin1String("paramGrid") && column == 1;
}

void ExpectEnglish(QWidget* window, const char* name) {
  ASSERT_NE(window, nullptr) << name;
  const QStringList problems = EnglishTextProblems(window, IsParamValue);
  EXPECT_TRUE(problems.isEmpty()) << name << ":\n" << problems.join('\n').toStdString();
}

class EnglishWindowsTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment;
};

TEST_F(EnglishWindowsTest, TheTranslationIsInstalled) {
  EXPECT_EQ(platform::CurrentLanguage(), platform::Language::English);
}

// The status bar's parts draw their texts themselves: each holds its text whole.
void ExpectEnglishStatus(const MainWindow& window, const char* when) {
  const auto* parts = Part<ui::StatusParts>(window, QStringLiteral("statusParts"));
  for (int part = 0; part < ui::kStatusParts; ++part) {
    const QString text = parts->Text(part);
    EXPECT_FALSE(HasChineseCharacter(text))
        << when << ", part " << part << ": " << text.toStdString();
    if (part == ui::kStatusParts - 1) continue;
    EXPECT_LE(parts->fontMetrics().horizontalAdvance(text) + 5, parts->PartRect(part).width())
        << when << ", part " << part << ": " << text.toStdString();
  }
}

TEST_F(EnglishWindowsTest, EveryWindowShowsEnglishThatFits) {
  ConsoleOnBus session(environment);
  MainWindow& window = session.Window();
  ExpectEnglishStatus(window, "at the start");
  ASSERT_TRUE(session.Connect());
  ExpectEnglishStatus(window, "connected");
  ASSERT_TRUE(WaitFor(
      [&] { return window.findChild<ControlPanel*>(QStringLiteral("controlPanel")) != nullptr; }));
  session.Windows().toggleAxisNetworkWindow();
  session.Windows().togglePath2dWindow();
  session.Windows().togglePath3dWindow();
  AboutDialog about(ui::Program::Qlx, &window);
  about.show();
  session.Settle();

  ExpectEnglish(&window, "main window");
  ExpectEnglish(session.Params().window(), "parameter window");
  ExpectEnglish(window.findChild<ControlPanel*>(QStringLiteral("controlPanel")), "control panel");
  ExpectEnglish(window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow")),
                "axis network");
  ExpectEnglish(window.findChild<PathWindow2D*>(QStringLiteral("path2dWindow")), "2D path");
  ExpectEnglish(window.findChild<PathWindow3D*>(QStringLiteral("path3dWindow")), "3D path");
  ExpectEnglish(&about, "about box");

  ExpectEnglishStatus(window, "monitoring paused");
  for (const QString& message : environment.messages) {
    EXPECT_FALSE(HasChineseCharacter(message)) << message.toStdString();
  }
}

// A refused parameter is explained in English, naming the row as the table shows it.
TEST_F(EnglishWindowsTest, ARefusedParameterIsExplainedInEnglish) {
  ConsoleOnBus session(environment);
  ASSERT_TRUE(session.Connect());
  environment.messages.clear();
  session.Params().SetCellText(ParamRow::QlxPeriod, QStringLiteral("abc"));
  session.Params().findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
  session.Settle();
  ASSERT_EQ(environment.messages.size(), 1);
  EXPECT_EQ(environment.messages[0].toStdString(),
            "Parameter \"QLX period (ms)\" does not take \"abc\": enter a whole number from 0 to "
            "65535. No parameter was written.");
}

// The run analysis of a 2D run, every figure shown (a threshold set), and the limits a loaded
// file exceeds: in English, whole.
TEST_F(EnglishWindowsTest, RunAnalysisAndLimitsAreEnglish) {
  auto run = std::make_shared<ui::TracedRun>();
  for (std::uint8_t station : {1, 2}) {
    ui::TracedAxisRun axis;
    axis.drive = {station - 1, station};
    axis.trace.trajectory = analysis::StreamedTrajectory({0, 100, 200, 300}, {2, 3, 4, 5}, 10);
    for (int k = 0; k < 40; ++k) {
      axis.trace.samples.push_back({k * 0.001, k * 7.5 - 20, std::min<std::int64_t>(k / 10, 3)});
    }
    axis.gap = "left out";
    run->axes.push_back(axis);
  }
  for (int k = 0; k < 40; ++k) {
    run->rounds.push_back({k * 0.001, {k * 7.5 - 20, k * 7.5 - 25, 0}, k / 10});
  }
  ui::RunAnalysisWindow analysis;
  analysis.ShowRun(run, {QStringLiteral("X axis"), QStringLiteral("Y axis")}, "xy", true);
  analysis.findChild<QDoubleSpinBox*>(QStringLiteral("threshold"))->setValue(10);
  analysis.show();
  auto* pages = analysis.findChild<QTabWidget*>(QStringLiteral("pages"));
  for (int page = 0; page < pages->count(); ++page) {
    pages->setCurrentIndex(page);
    WaitFor([] { return false; }, 20);
    ExpectEnglish(&analysis, "run analysis");
  }

  ConsoleOnBus session(environment);
  environment.messages.clear();
  session.Load(environment.WriteFile("wide.txt", TrajectoryText(2, 10, {{100, 1}, {40000, 1}})));
  ASSERT_TRUE(WaitFor([&] { return !environment.messages.isEmpty(); }));
  for (const QString& message : environment.messages) {
    EXPECT_FALSE(HasChineseCharacter(message)) << message.toStdString();
  }
  EXPECT_TRUE(environment.messages.join('\n').contains("line 3 (point 1): position 40000"))
      << environment.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace qlx::test
