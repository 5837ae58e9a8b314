// The console's windows in English: this binary runs with qlx's English translation installed
// (window_test_main.cpp). Every window, built for real and shown offscreen, is walked widget by
// widget.
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/app/console_windows.h"
#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/axes/path_window_2d.h"
#include "console/axes/path_window_3d.h"
#include "console/comm/param_rows.h"
#include "console/main/main_window.h"
#include "console/main/qlx_status_bar.h"
#include "console/params/combo_delegate.h"
#include "console/params/parameter_window.h"
#include "console/ui/console_session.h"
#include "console/ui/qt_text.h"
#include "console/ui/run_analysis_window.h"
#include "platform/qt/interface_language.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/english_texts.h"
#include "tests/support/window_parts.h"
#include "widgets/program/about_dialog.h"

namespace qlx::test {
namespace {

// The parameter table's option values ("Network mode") show whole, as the names do; only what a
// user types (numbers, a port) may scroll.
bool IsShownOption(const QTableWidget* grid, int row, int column) {
  if (grid->objectName() != QLatin1String("paramGrid") || column != 1) return false;
  if (row < kFirstParamRow || row > kLastParamRow) return false;
  const ParamCellKind kind = ParamRowInfoFor(row).kind;
  return kind == ParamCellKind::Options || kind == ParamCellKind::ReadOnly;
}

void ExpectEnglish(QWidget* window, const char* name) {
  ASSERT_NE(window, nullptr) << name;
  const QStringList problems = EnglishTextProblems(window, IsShownOption);
  EXPECT_TRUE(problems.isEmpty()) << name << ":\n" << problems.join('\n').toStdString();
}

class EnglishWindowsTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment_;
};

TEST_F(EnglishWindowsTest, TheTranslationIsInstalled) {
  EXPECT_EQ(platform::CurrentLanguage(), platform::Language::English);
}

// The status bar's parts draw their texts themselves: each holds its text whole, the message of
// the last part in as many lines as it takes.
void ExpectEnglishStatus(const MainWindow& window, const char* when) {
  const auto* parts = Part<ui::StatusParts>(window, QStringLiteral("statusParts"));
  for (int part = 0; part < ui::kStatusParts; ++part) {
    const QString text = parts->Text(part);
    EXPECT_FALSE(HasChineseCharacter(text))
        << when << ", part " << part << ": " << text.toStdString();
    const QRect room = parts->TextRect(part);
    const int wrap = part == ui::kStatusParts - 1 ? Qt::TextWordWrap : Qt::TextSingleLine;
    const QRect needed = parts->fontMetrics().boundingRect(room, Qt::AlignLeft | wrap, text);
    EXPECT_LE(needed.width(), room.width())
        << when << ", part " << part << ": " << text.toStdString();
    EXPECT_LE(needed.height(), room.height())
        << when << ", part " << part << ": " << text.toStdString();
  }
}

TEST_F(EnglishWindowsTest, EveryWindowShowsEnglishThatFits) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  ExpectEnglishStatus(window, "at the start");
  ASSERT_TRUE(session.Connect());
  ExpectEnglishStatus(window, "connected");
  ASSERT_TRUE(RunUntil(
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
  for (const QString& message : environment_.messages) {
    EXPECT_FALSE(HasChineseCharacter(message)) << message.toStdString();
  }
}

// The parameter values a drive reports show in English, in the cells, the drop-downs and the
// status bar's run-mode part, while SysConfig.ini keeps them as written.
TEST_F(EnglishWindowsTest, ParameterValuesShowInEnglishAndStayAsWrittenInTheFiles) {
  {
    ConsoleOnBus session(environment_);
    session.Bus().WriteRegister(1, 316, 1);  // running
    ASSERT_TRUE(session.Connect());
    ParameterWindow& params = session.Params();
    const struct {
      int row;
      const char* shown;
      const char* value;
    } cells[] = {
        {param_row::kOperationMode, "Network mode", "网络模式"},
        {param_row::kControlMode, "Position", "位置"},
        {param_row::kRunMode, "Real-time data", "实时数据"},
        {param_row::kStartStop, "Run", "运行"},
        {param_row::kQueueState, "Queue empty", "队列空"},
    };
    for (const auto& c : cells) {
      EXPECT_EQ(params.CellText(c.row), c.shown) << c.row;
      EXPECT_EQ(params.CellValue(c.row), c.value) << c.row;
    }
    EXPECT_EQ(session.Part(status_part::kRunMode), "Real-time data");
    const auto* dropDowns =
        params.findChild<ui::ComboBoxDelegate*>(QStringLiteral("paramDropDowns"));
    for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
      if (const ui::DropDownOptions* options = dropDowns->RowOptions(row)) {
        for (const QString& item : options->items) {
          EXPECT_FALSE(HasChineseCharacter(item)) << "row " << row << ": " << item.toStdString();
        }
      }
    }
    // A choice made in English is written to the drive as the register's value.
    params.SetCellText(param_row::kStartStop, QStringLiteral("Pause"));
    params.findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
    session.Settle();
    EXPECT_EQ(session.Bus().ReadRegister(1, 316), 2);
    EXPECT_EQ(params.CellText(param_row::kStartStop), "Pause");
    session.Window().close();
  }
  std::ifstream file(environment_.ConfigFile());
  std::stringstream text;
  text << file.rdbuf();
  for (const char* written : {"网络模式", "位置", "实时数据", "暂停"}) {
    EXPECT_NE(text.str().find(written), std::string::npos) << written << "\n" << text.str();
  }
  EXPECT_EQ(text.str().find("Network mode"), std::string::npos) << text.str();
}

// The status texts that came out cut before are whole: a drive that does not answer, a port
// that disappears while streaming.
TEST_F(EnglishWindowsTest, StatusMessagesShowWhole) {
  ConsoleOnBus session(environment_);
  // A drive that does not answer is what this test shows: the console's own time-outs.
  session.UseConsoleTiming();
  MainWindow& window = session.Window();
  window.Session().SetDriveAddress(9);  // no such station on the bus
  ASSERT_FALSE(session.Connect());
  EXPECT_EQ(session.Part(status_part::kMessage), "No answer from the drive");
  ExpectEnglishStatus(window, "drive silent");

  window.Session().SetDriveAddress(1);
  session.Load(environment_.WriteFile("ramp.txt", RampText(40)));
  ASSERT_TRUE(session.Connect());
  window.findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
  ASSERT_TRUE(RunUntil([&] { return session.Bus().Counters(1).pointsQueued > 10; }));
  session.Bus().Stop();  // silent first, as a drive that loses power, then the port goes
  ASSERT_TRUE(RunUntil([&] { return session.Part(status_part::kLink) == "Disconnected"; }));
  ExpectEnglishStatus(window, "drive gone silent while streaming");
  session.RemoveBus();
  ASSERT_TRUE(RunUntil([&] {
    return window.findChild<QPushButton*>(QStringLiteral("streamButton"))->text() == "Stream data";
  }));
  session.Settle();
  const QStringList reasons{"The serial port is gone; streaming stopped",
                            "Cannot confirm that the drive got the points; streaming stopped"};
  EXPECT_TRUE(reasons.contains(session.Part(status_part::kMessage)))
      << session.Part(status_part::kMessage).toStdString();
  ExpectEnglishStatus(window, "port gone while streaming");
}

// The control panel keeps its written width in English too, every text whole.
TEST_F(EnglishWindowsTest, TheControlPanelKeepsItsWrittenWidth) {
  ConsoleOnBus session(environment_);
  auto* panel = session.Window().findChild<ControlPanel*>(QStringLiteral("controlPanel"));
  ASSERT_TRUE(RunUntil([&] {
    panel = session.Window().findChild<ControlPanel*>(QStringLiteral("controlPanel"));
    return panel != nullptr && panel->isVisible();
  }));
  EXPECT_LE(panel->minimumSizeHint().width(), ControlPanel::kWrittenWidth);
  EXPECT_EQ(panel->width(), ControlPanel::kWrittenWidth);
  ExpectEnglish(panel, "control panel");
}

// A refused parameter is explained in English, naming the row as the table shows it.
TEST_F(EnglishWindowsTest, ARefusedParameterIsExplainedInEnglish) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  environment_.messages.clear();
  session.Params().SetCellText(param_row::kQlxPeriod, QStringLiteral("abc"));
  session.Params().findChild<QPushButton*>(QStringLiteral("updateButton"))->click();
  session.Settle();
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_EQ(environment_.messages[0].toStdString(),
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
    // The page shown lays itself out when the posted layout requests are handled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ExpectEnglish(&analysis, "run analysis");
  }

  ConsoleOnBus session(environment_);
  environment_.messages.clear();
  session.Load(environment_.WriteFile("wide.txt", TrajectoryText(2, 10, {{100, 1}, {40000, 1}})));
  ASSERT_TRUE(RunUntil([&] { return !environment_.messages.isEmpty(); }));
  for (const QString& message : environment_.messages) {
    EXPECT_FALSE(HasChineseCharacter(message)) << message.toStdString();
  }
  EXPECT_TRUE(environment_.messages.join('\n').contains("line 3 (point 1): position 40000"))
      << environment_.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace qlx::test
