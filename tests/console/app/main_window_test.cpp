// The main window: its make-up, start-up windows, loading, the monitor and link timers, the
// run-state menu, keys and menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <array>
#include <filesystem>
#include <functional>

#include "console/axes/axis_network_window.h"
#include "console/axes/control_panel.h"
#include "console/axes/path_window_2d.h"
#include "console/axes/path_window_3d.h"
#include "console/main/main_window.h"
#include "console/main/monitor_chart.h"
#include "console/main/qlx_status_bar.h"
#include "console/main/value_grid.h"
#include "console/params/parameter_window.h"
#include "console/ui/link_thread.h"
#include "qlx_version.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/english_texts.h"
#include "tests/support/window_parts.h"
#include "widgets/program/about_dialog.h"

namespace qlx::test {
namespace {

// Each test builds its own environment. Its messages list gathers what the windows report, and its
// filters list gathers the file filters a dialog is opened with, so counts in one test never carry
// over from another.
class MainWindowTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment_;
};

// Walks the menu bar's top-level actions and matches titles and entries by their exact text,
// mnemonic marks included. It returns the first matching entry, or nullptr when no menu with a
// submenu holds it.
QAction* MenuAction(MainWindow& window, const QString& menu, const QString& entry) {
  for (QAction* top : window.menuBar()->actions()) {
    // A top-level action without a submenu cannot hold entries, so it is passed over even when its
    // text matches.
    if (top->text() != menu || !top->menu()) continue;
    for (QAction* action : top->menu()->actions()) {
      if (action->text() == entry) return action;
    }
  }
  return nullptr;
}

// The 组网 menu's entries and the window each opens, found by object name when asked.
// A file with text that is not a number is loaded as the console always read it ("abc" as 0,
// "12x34" as 12), and a message names its lines; a file too large is refused with a message and
// what was loaded stays.
TEST_F(MainWindowTest, LoadNamesLinesThatAreNoNumbersAndRefusesAFileTooLarge) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  // A session that starts without a settings file reports one message. Waiting for it and then
  // clearing the list lets the counts below start from zero.
  ASSERT_TRUE(RunUntil([&] { return environment_.messages.size() == 1; }));  // no settings yet
  environment_.messages.clear();
  // Header "3;10", then three rows. Row 2's "abc" reads as 0 and row 3's "12x34" as 12, so the
  // positions are {0, 12, 5}. Row 3 has a bad value in both columns but is named once, which makes
  // two lines in all.
  const auto odd = environment_.WriteFile("odd.txt", "3;10\r\nabc;1\r\n12x34;9q\r\n5;5\r\n");
  session.Load(odd);
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_EQ(environment_.messages.last(),
            "odd.txt中有不是数字的文本：第2, 3行（共2行）。每个值已按其开头的数字读取（没有数字时"
            "为0）。");
  EXPECT_EQ(window.Trajectory().positions, (std::vector<std::int32_t>{0, 12, 5}));
  EXPECT_EQ(window.windowTitle(), "odd.txt - QLX");
  EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());

  const auto huge = environment_.WriteFile("huge.txt", RampText(3));
  // Grows the file to 257 MiB without writing its content, one MiB past the limit the refusal
  // names.
  std::filesystem::resize_file(huge, 257ull * 1024 * 1024);
  session.Load(huge);
  // The refusal adds exactly one message, and nothing about the loaded trajectory, the title or
  // the recent list changes.
  ASSERT_EQ(environment_.messages.size(), 2);
  EXPECT_EQ(environment_.messages.last(), "huge.txt大于256 MB，不是轨迹文件，未读取。");
  EXPECT_EQ(window.Trajectory().positions.size(), 3u) << "what was loaded stays";
  EXPECT_EQ(window.windowTitle(), "odd.txt - QLX");
  // The refused file is not put in front of the recent list; the last file loaded successfully
  // stays first.
  EXPECT_EQ(window.RecentFiles().front(), odd.string());

  // qlx FILE: as Load, and a file that is not there is said so.
  const auto good = environment_.WriteFile("good.txt", RampText(4));
  // OpenFile takes the path that the program's command line would pass and loads it without a
  // dialog.
  window.OpenFile(QString::fromStdString(good.string()));
  EXPECT_EQ(window.windowTitle(), "good.txt - QLX");
  EXPECT_EQ(window.Trajectory().positions.size(), 4u);
  const auto missing = environment_.Folder() / "missing.txt";
  window.OpenFile(QString::fromStdString(missing.string()));
  // A missing path adds one message giving the full path, and the title still names the last good
  // file.
  ASSERT_EQ(environment_.messages.size(), 3);
  EXPECT_EQ(environment_.messages.last().toStdString(), "文件不存在：" + missing.string());
  EXPECT_EQ(window.windowTitle(), "good.txt - QLX");
}

// Pairs each 组网 menu entry with a lookup that searches the main window's children by object name
// each time it is called. The lambdas hold the window by reference, so the window must outlive the
// returned array.
std::array<std::pair<const char*, std::function<QWidget*()>>, 3> SecondaryWindows(
    MainWindow& window) {
  return {{{"组网(多轴)",
            [&window] {
              return static_cast<QWidget*>(
                  window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow")));
            }},
           {"2D轨迹",
            [&window] {
              return static_cast<QWidget*>(
                  window.findChild<PathWindow2D*>(QStringLiteral("path2dWindow")));
            }},
           {"3D轨迹", [&window] {
              return static_cast<QWidget*>(
                  window.findChild<PathWindow3D*>(QStringLiteral("path3dWindow")));
            }}}};
}

// Picks `entry` of the popup menu that opens next, as a user does with the keyboard; an
// entry it does not have dismisses the menu.
void ChooseFromNextPopup(const QString& entry) {
  // The popup's exec runs its own event loop and blocks the click that opens it. Queuing this
  // timer before the click lets it act inside that loop, 50 ms later.
  QTimer::singleShot(50, [entry] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No popup open yet, or already gone: nothing to choose, so nothing is done.
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      if (action->text() == entry) {
        // Making the entry active and pressing Return triggers it as a keyboard user would. An
        // entry the menu lacks, such as "", falls through to Escape, which closes the menu without
        // triggering anything.
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    QTest::keyClick(menu, Qt::Key_Escape);
  });
}

TEST_F(MainWindowTest, StartsWithItsStatusTextsGridChartAndDisabledButtons) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  EXPECT_EQ(window.windowTitle(), "QLX");

  // Six status parts in order: the emergency-stop hint in orange-red, then five grey parts for the
  // link, communication, enable, QLX mode and alarm.
  const std::pair<QString, QColor> parts[] = {{"急停:ESC", QColor(255, 69, 0)},
                                              {"连接", kStatusGrey},
                                              {"通信", kStatusGrey},
                                              {"使能", kStatusGrey},
                                              {"QLX模式", kStatusGrey},
                                              {"报警", kStatusGrey}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(session.Part(i), parts[i].first) << "part " << i;
    EXPECT_EQ(session.PartColour(i), parts[i].second) << "part " << i;
  }
  // Part edges keep their order and the last part reaches the end.
  const auto* bar = Part<ui::StatusParts>(window, QStringLiteral("statusParts"));
  // QRect::right() is left + width - 1. Each part starting one pixel after the previous right edge
  // means the parts neither overlap nor leave a gap.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(bar->PartRect(i).left(), bar->PartRect(i - 1).right() + 1);
  EXPECT_EQ(bar->PartRect(5).right(), bar->width() - 1);

  ui::ValueGrid* grid = window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid"));
  // Five rows of four columns, with labels in columns 0 and 2 and values in columns 1 and 3; the
  // value cells are still empty before any reading.
  ASSERT_EQ(grid->rowCount(), 5);
  ASSERT_EQ(grid->columnCount(), 4);
  EXPECT_EQ(grid->item(0, 0)->text(), "设定位置(脉冲)");
  EXPECT_EQ(grid->item(4, 2)->text(), "发送速度(脉冲/毫秒)");
  EXPECT_EQ(grid->item(3, 2)->background().color(), QColor(200, 200, 240));
  EXPECT_TRUE(grid->item(0, 1)->text().isEmpty());

  const auto* chart = Part<ui::MonitorChart>(window, QStringLiteral("monitorChart"));
  // Before any data the bottom axis spans the 100 sample slots 0 to 100, and the side axes hold
  // their starting maxima of 10 and 100.
  EXPECT_EQ(ChartAxis(*chart, QStringLiteral("bottomAxis"))->min(), 0);
  EXPECT_EQ(ChartAxis(*chart, QStringLiteral("bottomAxis"))->max(), 100);
  EXPECT_EQ(ChartAxis(*chart, QStringLiteral("leftAxis"))->max(), 10);
  EXPECT_EQ(ChartAxis(*chart, QStringLiteral("rightAxis"))->max(), 100);
  EXPECT_FALSE(ChartAxis(*chart, QStringLiteral("topAxis"))->isVisible());
  EXPECT_EQ(ChartSeries(*chart, QStringLiteral("channel1"))->color(), QColor(255, 0, 0));
  EXPECT_EQ(ChartSeries(*chart, QStringLiteral("channel2"))->color(), QColor(0, 200, 0));
  EXPECT_EQ(ChartSeries(*chart, QStringLiteral("channel1"))->name(), "pos");
  // The history already holds 100 samples for channel 0, one for each x slot of the chart.
  EXPECT_EQ(window.History().Samples(0).size(), 100u);

  // Four quantities to choose from; channel 1 starts on entry 0 and channel 2 on entry 1.
  EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))->count(), 4);
  EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))->itemText(3),
            "速度实际值");
  EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))->currentIndex(), 0);
  EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("channel2Combo"))->currentIndex(), 1);
  // The run-state button's text keeps its trailing space exactly as written.
  EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("runStateButton"))->text(), "QLX ");
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());
  // No watch timer runs until a drive is connected.
  for (const char* timer : kWatchTimers) EXPECT_FALSE(MainTimer(window, timer)->isActive());

  // Entries are compared with their mnemonic marks, so the Help entry must be given as "(&A)..."
  // exactly.
  for (auto [menu, entry] : {std::pair{"参数设置", "参数设置"},
                             {"参数设置", "其他"},
                             {"组网", "组网(多轴)"},
                             {"组网", "2D轨迹"},
                             {"组网", "3D轨迹"},
                             {"曲线", "Plotwick"},
                             {"帮助", "关于 QLX(&A)..."}}) {
    EXPECT_NE(MenuAction(window, menu, entry), nullptr) << menu << " / " << entry;
  }
}

TEST_F(MainWindowTest, OpensTheParameterWindowBesideItAndTheControlPanel) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  ASSERT_NE(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow")), nullptr);
  ASSERT_NE(window.findChild<ControlPanel*>(QStringLiteral("controlPanel")), nullptr);
  EXPECT_TRUE(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))->isVisible());
  EXPECT_TRUE(window.findChild<ControlPanel*>(QStringLiteral("controlPanel"))->isVisible());
  EXPECT_FALSE(MainTimer(window, "startupTimer")->isActive());

  const QRect main = window.geometry();
  const QRect params =
      window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))->geometry();
  // right() + 1 is the first pixel past the main window, so the parameter window sits 10 pixels to
  // its right, 326 wide, with both bottoms aligned.
  EXPECT_EQ(params.left(), main.right() + 1 + 10);
  EXPECT_EQ(params.width(), 326);
  EXPECT_EQ(params.bottom(), main.bottom());

  // The parameter entry toggles its window: the first trigger hides the visible window and the
  // second shows it again. The "其他" entry toggles the control panel the same way.
  MenuAction(window, "参数设置", "参数设置")->trigger();
  EXPECT_FALSE(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))->isVisible());
  MenuAction(window, "参数设置", "参数设置")->trigger();
  EXPECT_TRUE(window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"))->isVisible());
  MenuAction(window, "参数设置", "其他")->trigger();
  EXPECT_FALSE(window.findChild<ControlPanel*>(QStringLiteral("controlPanel"))->isVisible());
}

TEST_F(MainWindowTest, LoadEnablesStreamingAndFlashOnlyWhenTheCountMatches) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  const auto good = environment_.WriteFile("good.txt", RampText(3));
  // The header promises five points, but only two rows follow, so the count does not match.
  const auto bad = environment_.WriteFile("bad.txt", TrajectoryText(5, 10, {{1, 1}, {2, 1}}));

  EXPECT_EQ(window.windowTitle(), "QLX");
  session.Load(good);
  // The load dialog is asked for the text-file filter, and the title takes the file name.
  EXPECT_EQ(environment_.filters.last(), "文本文件(*.txt)");
  EXPECT_EQ(window.windowTitle(), "good.txt - QLX");
  EXPECT_EQ(session.Part(5), "成功加载QLX文件");
  EXPECT_EQ(session.PartColour(5), kStatusGreen);
  EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());
  EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());

  // The count mismatch turns the status red and disables both buttons. The two points read stay
  // loaded, and the title drops back to the bare program name.
  session.Load(bad);
  EXPECT_EQ(session.Part(5), "加载文件长度不符，请检查文件");
  EXPECT_EQ(session.PartColour(5), kStatusRed);
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());
  EXPECT_EQ(window.Trajectory().positions.size(), 2u);  // the points read stay loaded
  // A refused file does not name the window, nor does the file it replaced any more.
  EXPECT_EQ(window.windowTitle(), "QLX");

  session.Load(good);
  ASSERT_TRUE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());
  // An empty path stands for a cancelled dialog. It disables both buttons even though a good file
  // was loaded before.
  session.Load({});  // cancelled
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());
  // An unreadable file changes neither the status nor the title, and flash stays disabled from the
  // cancel before it.
  session.Load(environment_.Folder() / "missing.txt");  // unreadable: nothing shown
  EXPECT_EQ(session.Part(5), "成功加载QLX文件");
  EXPECT_EQ(window.windowTitle(), "good.txt - QLX");
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("flashButton"))->isEnabled());
}

TEST_F(MainWindowTest, MonitorFillsTheGridAndBothSeries) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  // Channel 1 shows the actual position (entry 1) and channel 2 the set speed (entry 2).
  window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))
      ->setCurrentIndex(1);  // actual position
  window.findChild<QComboBox*>(QStringLiteral("channel2Combo"))->setCurrentIndex(2);  // set speed
  // The drive's built-in sine keeps positions and speeds moving.
  for (auto [reg, value] : {std::pair<std::uint16_t, std::uint16_t>{40, 1},
                            {315, 2},
                            {317, 0},
                            {318, 5000},
                            {319, 400},
                            {320, 0},
                            {316, 1}}) {
    // Register 40 is the one the link test reads for the enable state, and 316 is the one the
    // run-state menu writes 1 for Run. Writing 316 last sets it only after the other registers are
    // in place.
    session.Bus().WriteRegister(1, reg, value);
  }
  ASSERT_TRUE(session.Connect());
  const auto* chart = Part<ui::MonitorChart>(window, QStringLiteral("monitorChart"));
  QLineSeries* series1 = ChartSeries(*chart, QStringLiteral("channel1"));
  QLineSeries* series2 = ChartSeries(*chart, QStringLiteral("channel2"));
  QValueAxis* left = ChartAxis(*chart, QStringLiteral("leftAxis"));
  // Waits until all 100 slots are filled and the newest sample of each channel has moved off zero.
  ASSERT_TRUE(RunUntil([&] {
    return series1->count() == 100 && series1->at(99).y() != 0 && series2->at(99).y() != 0;
  }));
  // Wait until a few ticks have passed, then freeze the display and compare.
  ASSERT_TRUE(RunUntil([&] { return series1->at(95).y() != 0; }));
  // With the timers stopped, neither the grid nor the series change between the reads below.
  window.stopMainTimers();

  ui::ValueGrid* grid = window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid"));
  // The grid shows the newest sample, which sits in the series' last slot at x = 99. Speed is
  // compared as a double because the grid prints it with a decimal point.
  EXPECT_EQ(series1->at(99).y(), grid->Value(ui::value_cell::kActualPosition).toDouble());
  EXPECT_DOUBLE_EQ(series2->at(99).y(), grid->Value(ui::value_cell::kSetSpeed).toDouble());
  EXPECT_EQ(series2->count(), 100);
  EXPECT_EQ(series1->at(0).x(), 0);
  EXPECT_EQ(series1->at(99).x(), 99);
  for (auto cell :
       {ui::value_cell::kSetPosition, ui::value_cell::kActualSpeed, ui::value_cell::kQueueHead,
        ui::value_cell::kQueueTail, ui::value_cell::kQueueStatus, ui::value_cell::kPointsWaiting}) {
    EXPECT_FALSE(grid->Value(cell).isEmpty()) << cell.row << "," << cell.column;
  }
  EXPECT_TRUE(grid->Value(ui::value_cell::kSetSpeed).contains('.'));
  // Both side axes follow their series.
  double low = 1e18, high = -1e18;
  // Finds the lowest and highest position over all 100 samples, so both axis bounds can be checked
  // to enclose the data.
  for (int k = 0; k < 100; ++k) {
    low = std::min(low, series1->at(k).y());
    high = std::max(high, series1->at(k).y());
  }
  // The bounds may be rounded outward to tidy ticks. The check below allows up to three times the
  // data span plus 2, and the 2 covers a flat series where high equals low.
  EXPECT_LE(left->min(), low);
  EXPECT_GE(left->max(), high);
  // Rounded to tidy tick values, but not far off the data.
  EXPECT_LT(left->max() - left->min(), 3 * (high - low) + 2);
}

// Set and actual position on one y-axis, chosen in the 曲线 menu (the chart's context menu
// carries the same entry) and kept for the next start; off again, each channel has its side.
TEST_F(MainWindowTest, ASharedAxisShowsBothChannelsOnOneScaleAndIsKept) {
  {
    // This session lives in its own block: closing the window writes the settings, and the second
    // session below starts from them.
    ConsoleOnBus session(environment_);
    MainWindow& window = session.Window();
    // Channel 1 actual position, channel 2 set position: two quantities of the same kind, which
    // suits one shared scale.
    window.findChild<QComboBox*>(QStringLiteral("channel1Combo"))->setCurrentIndex(1);
    window.findChild<QComboBox*>(QStringLiteral("channel2Combo"))->setCurrentIndex(0);
    // An enabled drive playing its built-in sine: set and actual position move apart a little.
    for (auto [reg, value] : {std::pair<std::uint16_t, std::uint16_t>{40, 1},
                              {315, 2},
                              {317, 0},
                              {318, 5000},
                              {319, 400},
                              {320, 0},
                              {316, 1}}) {
      session.Bus().WriteRegister(1, reg, value);
    }
    ASSERT_TRUE(session.Connect());
    auto* chart = Part<ui::MonitorChart>(window, QStringLiteral("monitorChart"));
    QLineSeries* series1 = ChartSeries(*chart, QStringLiteral("channel1"));
    QLineSeries* series2 = ChartSeries(*chart, QStringLiteral("channel2"));
    QValueAxis* left = ChartAxis(*chart, QStringLiteral("leftAxis"));
    QValueAxis* right = ChartAxis(*chart, QStringLiteral("rightAxis"));
    ASSERT_FALSE(chart->SharedAxis());
    EXPECT_TRUE(series2->attachedAxes().contains(right));

    QAction* shared = MenuAction(window, "曲线", "共用纵轴");
    ASSERT_NE(shared, nullptr);
    // The menu entry is the chart's own action object, so triggering either one switches the same
    // state.
    EXPECT_EQ(shared, chart->SharedAxisAction());
    shared->trigger();
    // After switching, the test waits for full series and then freezes the timers, so every point
    // is checked against the same left-axis range.
    ASSERT_TRUE(RunUntil([&] { return series1->count() == 100 && series2->count() == 100; }));
    window.stopMainTimers();
    EXPECT_TRUE(series2->attachedAxes().contains(left));
    EXPECT_FALSE(series2->attachedAxes().contains(right));
    EXPECT_FALSE(right->isVisible());
    for (const QLineSeries* series : {series1, series2}) {
      for (int k = 0; k < series->count(); ++k) {
        EXPECT_LE(left->min(), series->at(k).y()) << series->name().toStdString() << " " << k;
        EXPECT_GE(left->max(), series->at(k).y()) << series->name().toStdString() << " " << k;
      }
    }
    window.close();
  }
  ConsoleOnBus again(environment_);
  auto* chart = Part<ui::MonitorChart>(again.Window(), QStringLiteral("monitorChart"));
  EXPECT_TRUE(chart->SharedAxis());
  EXPECT_TRUE(chart->SharedAxisAction()->isChecked());
  // Triggering the checked action turns sharing off, which moves channel 2 back to the right axis
  // and shows that axis again.
  chart->SharedAxisAction()->trigger();
  EXPECT_TRUE(ChartSeries(*chart, QStringLiteral("channel2"))
                  ->attachedAxes()
                  .contains(ChartAxis(*chart, QStringLiteral("rightAxis"))));
  EXPECT_TRUE(ChartAxis(*chart, QStringLiteral("rightAxis"))->isVisible());
}

// The Chinese windows as they open, every text whole; the control panel in its written width.
TEST_F(MainWindowTest, TheChineseWindowsShowEveryTextWholeInTheirWrittenWidths) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  MainWindow& window = session.Window();
  auto* panel = window.findChild<ControlPanel*>(QStringLiteral("controlPanel"));
  ASSERT_TRUE(panel->isVisible());
  // The panel opens at its written width, and its minimum size hint fits within that width, so no
  // layout is squeezed.
  EXPECT_EQ(panel->width(), ControlPanel::kWrittenWidth);
  EXPECT_LE(panel->minimumSizeHint().width(), ControlPanel::kWrittenWidth);
  for (QWidget* shown : {static_cast<QWidget*>(&window), static_cast<QWidget*>(panel),
                         static_cast<QWidget*>(&session.Params())}) {
    // CutTextProblems lists each text that does not fit in its widget; an empty list means every
    // text on that window is shown whole.
    const QStringList problems = CutTextProblems(shown);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
  }
}

TEST_F(MainWindowTest, LinkTimerShowsEnableStateAndALostDrive) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  // Register 40 set to 1 turns the enable part green; set back to 0, the same part turns red.
  session.Bus().WriteRegister(1, 40, 1);
  ASSERT_TRUE(RunUntil([&] { return session.PartColour(3) == kStatusGreen; }));
  EXPECT_EQ(session.Part(3), "使能");
  EXPECT_TRUE(session.Window().Session().MotorEnabled());
  session.Bus().WriteRegister(1, 40, 0);
  ASSERT_TRUE(RunUntil([&] { return session.Part(3) == "释放"; }));
  EXPECT_EQ(session.PartColour(3), kStatusRed);

  session.UseConsoleTiming();
  // The session switches to the console's own timing first, so the link timer sees the stopped bus
  // as the console would and marks the link red.
  session.Bus().Stop();
  ASSERT_TRUE(RunUntil([&] { return session.Part(1) == "断开"; }));
  EXPECT_EQ(session.PartColour(1), kStatusRed);
}

TEST_F(MainWindowTest, RunStateMenuWritesTheStartStopRegister) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  // With the monitor stopped, only the menu's writes reach register 316.
  session.Window().stopMainTimers();
  const struct {
    const char* entry;
    int value;
    const char* confirmation;
  } choices[] = {
      {"Run", 1, "运行命令已确认"}, {"Pause", 2, "暂停命令已确认"}, {"Stop", 0, "停止命令已确认"}};
  // Run writes 1, Pause 2 and Stop 0, and each confirmed command is reported in grey. Stop runs
  // last, so register 316 ends at 0.
  for (const auto& choice : choices) {
    ChooseFromNextPopup(choice.entry);
    session.Window().findChild<QPushButton*>(QStringLiteral("runStateButton"))->click();
    session.Settle();
    EXPECT_EQ(session.Bus().ReadRegister(1, 316), choice.value) << choice.entry;
    EXPECT_EQ(session.Part(5), choice.confirmation);
    EXPECT_EQ(session.PartColour(5), kStatusGrey);
  }
  // A dismissed menu writes nothing, so register 316 keeps the 0 left by Stop.
  ChooseFromNextPopup("");  // dismissed: nothing written
  session.Window().findChild<QPushButton*>(QStringLiteral("runStateButton"))->click();
  session.Settle();
  EXPECT_EQ(session.Bus().ReadRegister(1, 316), 0);

  // A drive that does not confirm is named as such.
  session.UseConsoleTiming();
  // With the bus stopped, the Run command gets no answer, and its status part turns red.
  session.Bus().Stop();
  ChooseFromNextPopup("Run");
  session.Window().findChild<QPushButton*>(QStringLiteral("runStateButton"))->click();
  EXPECT_TRUE(RunUntil([&] { return session.Part(5) == "运行命令未得到驱动器确认"; }));
  EXPECT_EQ(session.PartColour(5), kStatusRed);
}

TEST_F(MainWindowTest, EscapeStopsTheDriveAndEnterDoesNothing) {
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(session.Connect());
  session.Window().stopMainTimers();
  // Return on the focused run-state button does not count as a stop. Only the Escape after it
  // does, which brings the count to exactly one.
  QTest::keyClick(session.Window().findChild<QPushButton*>(QStringLiteral("runStateButton")),
                  Qt::Key_Return);
  QTest::keyClick(session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo")),
                  Qt::Key_Escape);
  session.Settle();
  EXPECT_EQ(session.Bus().Counters(1).emergencyStops, 1u);
  EXPECT_EQ(session.Part(5), "急停已发送");
  // Escape works from the parameter window too, and each press sends one stop.
  QTest::keyClick(session.Params().findChild<QTableWidget*>(QStringLiteral("paramGrid")),
                  Qt::Key_Escape);
  session.Settle();
  EXPECT_EQ(session.Bus().Counters(1).emergencyStops, 2u);

  // Clicking Connect again closes the port. An Escape after that sends nothing, and the status
  // says in red that the drive did not answer.
  session.Params()
      .findChild<QPushButton*>(QStringLiteral("connectButton"))
      ->click();  // port closed: the probe fails, nothing is sent
  session.Settle();
  QTest::keyClick(session.Window().findChild<QPushButton*>(QStringLiteral("loadButton")),
                  Qt::Key_Escape);
  session.Settle();
  EXPECT_EQ(session.Bus().Counters(1).emergencyStops, 2u);
  EXPECT_EQ(session.Part(5), "急停未得到驱动器应答");
  EXPECT_EQ(session.PartColour(5), kStatusRed);
}

// Shown through the menu a multi-axis window takes the line; hidden through the menu, as when
// closed, it hands the line back.
TEST_F(MainWindowTest, MultiAxisWindowsStopTheTimersAndToggle) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  ASSERT_TRUE(session.Connect());
  // Each window is shown and then hidden through its own entry: showing stops every watch timer,
  // and hiding starts all of them again.
  for (const auto& [entry, secondary] : SecondaryWindows(window)) {
    MenuAction(window, "组网", entry)->trigger();
    ASSERT_NE(secondary(), nullptr) << entry;
    EXPECT_TRUE(secondary()->isVisible()) << entry;
    for (const char* timer : kWatchTimers)
      EXPECT_FALSE(MainTimer(window, timer)->isActive()) << entry << " " << timer;
    MenuAction(window, "组网", entry)->trigger();
    EXPECT_FALSE(secondary()->isVisible()) << entry;
    for (const char* timer : kWatchTimers)
      EXPECT_TRUE(MainTimer(window, timer)->isActive()) << entry << " " << timer;
  }
}

TEST_F(MainWindowTest, MultiAxisWindowsPauseTheMonitorPlainlyUntilItResumes) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  ASSERT_TRUE(session.Connect());
  ui::ValueGrid* grid = window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid"));
  auto* chart = window.findChild<ui::MonitorChart*>(QStringLiteral("monitorChart"));
  const auto position = ui::value_cell::kActualPosition;
  // Waits for the first reading and a green link, so that the pause below is seen to change both.
  ASSERT_TRUE(RunUntil(
      [&] { return !grid->Value(position).isEmpty() && session.PartColour(1) == kStatusGreen; }));
  EXPECT_FALSE(grid->Stale());
  EXPECT_TRUE(chart->Note().isEmpty());

  // Each window's close button hands the line back, the 3D window's too.
  const QString users[] = {"组网", "2D轨迹", "3D轨迹"};
  // users follows the order of SecondaryWindows, and index advances with each pass, so each pause
  // message is checked against its own window's name.
  int index = 0;
  for (const auto& [entry, secondary] : SecondaryWindows(window)) {
    const QString& user = users[index++];
    MenuAction(window, "组网", entry)->trigger();
    // While paused, the link part goes back to its grey label, and the grid values and the chart
    // are marked stale with a note.
    EXPECT_TRUE(window.MonitoringPaused()) << entry;
    EXPECT_EQ(session.Part(5), QStringLiteral("监控已暂停（%1）").arg(user));
    EXPECT_EQ(session.Part(1), "连接");
    EXPECT_EQ(session.PartColour(1), kStatusGrey) << "the link state is no longer watched";
    EXPECT_TRUE(grid->Stale());
    EXPECT_EQ(grid->item(position.row, position.column)->foreground().color(),
              ui::kStaleValueColour);
    EXPECT_TRUE(chart->Stale());
    EXPECT_EQ(chart->Note(), "监控已暂停");

    // Closing the window is enough to resume: the stale marks and the note clear, and the link
    // part turns green again.
    secondary()->close();
    EXPECT_FALSE(window.MonitoringPaused()) << entry;
    EXPECT_EQ(session.Part(5), "监控已恢复") << entry;
    EXPECT_FALSE(grid->Stale()) << entry;
    EXPECT_FALSE(chart->Stale()) << entry;
    EXPECT_TRUE(chart->Note().isEmpty()) << entry;
    EXPECT_TRUE(RunUntil([&] { return session.PartColour(1) == kStatusGreen; })) << entry;
    for (const char* timer : kWatchTimers)
      EXPECT_TRUE(MainTimer(window, timer)->isActive()) << entry;
  }

  // With two windows open, the line comes back only when the last one closes.
  MenuAction(window, "组网", "2D轨迹")->trigger();
  // The pause counts the open windows, so closing the 2D window alone keeps the monitor paused
  // until the 3D window closes too.
  MenuAction(window, "组网", "3D轨迹")->trigger();
  window.findChild<PathWindow2D*>(QStringLiteral("path2dWindow"))->close();
  EXPECT_TRUE(window.MonitoringPaused());
  window.findChild<PathWindow3D*>(QStringLiteral("path3dWindow"))->close();
  EXPECT_FALSE(window.MonitoringPaused());
  EXPECT_EQ(session.Part(5), "监控已恢复");
  EXPECT_FALSE(grid->Stale());
  EXPECT_FALSE(window.findChild<ui::MonitorChart*>(QStringLiteral("monitorChart"))->Stale());
  EXPECT_TRUE(
      window.findChild<ui::MonitorChart*>(QStringLiteral("monitorChart"))->Note().isEmpty());
  EXPECT_TRUE(RunUntil([&] { return session.PartColour(1) == kStatusGreen; }));

  // A disconnect ends the pause: the values stay grey, the link part says why, and closing a
  // window starts nothing on a closed port.
  MenuAction(window, "组网", "组网(多轴)")->trigger();
  // Disconnecting while paused ends the pause but leaves the values grey. Closing the window
  // afterwards does not restart the monitor on the closed port.
  session.Params().findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  session.Settle();
  EXPECT_FALSE(window.MonitoringPaused());
  EXPECT_TRUE(grid->Stale());
  EXPECT_TRUE(chart->Note().isEmpty());
  EXPECT_EQ(session.Part(1), "断开");
  window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow"))->close();
  EXPECT_FALSE(MainTimer(window, "monitorTimer")->isActive());
  EXPECT_EQ(session.Part(1), "断开");
}

// "QLX启动" in a multi-axis window runs every drive on the bus; the console's own drive address
// stays, so the single-drive actions after it still reach one drive.
TEST_F(MainWindowTest, MultiAxisRunReachesEveryDriveAndKeepsTheDriveAddress) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  ASSERT_TRUE(session.Connect());
  for (const auto& [entry, secondary] : SecondaryWindows(window)) {
    // Zeroing register 316 on all three stations before each window makes each check below show
    // that window's own broadcast.
    for (int station = 1; station <= 3; ++station) session.Bus().WriteRegister(station, 316, 0);
    MenuAction(window, "组网", entry)->trigger();
    // The window's run button opens a popup, so the choice is queued before the click.
    ChooseFromNextPopup("Run");
    secondary()->findChild<QPushButton*>(QStringLiteral("run"))->click();
    session.Settle();
    for (int station = 1; station <= 3; ++station) {
      EXPECT_EQ(session.Bus().ReadRegister(station, 316), 1) << entry << " station " << station;
    }
    // The broadcast leaves the console's drive address at 1, both in the settings and in parameter
    // cell 16.
    EXPECT_EQ(window.Session().Settings().driveAddress, 1) << entry;
    EXPECT_EQ(session.Params().CellText(16), "1") << entry;
    EXPECT_EQ(session.Part(5), "运行命令已广播到每台驱动器") << entry;
    secondary()->close();
  }
  // The main window's own run button still addresses its one drive.
  session.Window().stopMainTimers();
  // Again zeroing all three stations, so the main run button can be seen to reach station 1 only.
  for (int station = 1; station <= 3; ++station) session.Bus().WriteRegister(station, 316, 0);
  ChooseFromNextPopup("Run");
  window.findChild<QPushButton*>(QStringLiteral("runStateButton"))->click();
  session.Settle();
  EXPECT_EQ(session.Bus().ReadRegister(1, 316), 1);
  EXPECT_EQ(session.Bus().ReadRegister(2, 316), 0);
  EXPECT_EQ(session.Part(5), "运行命令已确认");
}

// Frames on the screen: a window's frame must lie inside the area windows may take, and the
// windows that open together must leave one another's controls in view.
TEST_F(MainWindowTest, WindowsOpenInsideTheScreenClearOfOneAnother) {
  // The panel belongs left of the main window, which has only 120 pixels to spare, so the checks
  // below show where the windows land when the written place does not fit.
  ConsoleOnBus session(environment_);  // 120 pixels from the left: too little for the panel
  MainWindow& window = session.Window();
  const QRect area = window.screen()->availableGeometry();
  QWidget* panel = window.findChild<ControlPanel*>(QStringLiteral("controlPanel"));
  QWidget* params = window.findChild<ParameterWindow*>(QStringLiteral("paramWindow"));
  ASSERT_TRUE(panel->isVisible());
  const std::pair<const char*, QWidget*> together[] = {
      {"main", &window}, {"control panel", panel}, {"parameters", params}};
  for (const auto& [name, shown] : together) {
    // Frame geometry includes the title bar and borders, so the whole window, not just its
    // content, must lie in the available area.
    EXPECT_TRUE(area.contains(shown->frameGeometry())) << name;
  }
  // Each of the three pairs is compared once (i < j), and no two frames may overlap.
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i + 1; j < 3; ++j) {
      EXPECT_FALSE(
          together[i].second->frameGeometry().intersects(together[j].second->frameGeometry()))
          << together[i].first << " and " << together[j].first;
    }
  }
  // The written arrangement: the panel 15 pixels left of the main window, the parameters 10
  // pixels right of it, both from above its top to its bottom.
  EXPECT_EQ(panel->geometry().right() + 1 + 15, window.geometry().left());
  EXPECT_EQ(params->geometry().left(), window.geometry().right() + 1 + 10);
  EXPECT_EQ(panel->geometry().bottom(), window.geometry().bottom());

  // The windows opened later take their written place over the main window (its monitoring
  // paused meanwhile), on the screen and clear of the parameter window.
  const auto later = SecondaryWindows(window);
  // Opening each later window pauses the monitor, and the windows stay open through the loop, so
  // each is checked while the earlier ones are still shown.
  for (const auto& [entry, secondary] : later) {
    MenuAction(window, "组网", entry)->trigger();
    ASSERT_NE(secondary(), nullptr) << entry;
    EXPECT_TRUE(area.contains(secondary()->frameGeometry())) << entry;
    EXPECT_FALSE(secondary()->frameGeometry().intersects(params->frameGeometry())) << entry;
    EXPECT_GE(secondary()->width(), secondary()->minimumSizeHint().width()) << entry;
  }

  // Every axis row of the axis network grid in view, a line of text tall.
  QTableWidget* axes = qlx::test::ValueGrid(
      *window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow")));
  // Axis rows 1 through 10 must end within the grid's viewport, each at least one line of text
  // tall.
  for (int row = 1; row <= 10; ++row) {
    EXPECT_LE(axes->rowViewportPosition(row) + axes->rowHeight(row), axes->viewport()->height())
        << "axis " << row;
    EXPECT_GE(axes->rowHeight(row), axes->fontMetrics().height()) << "axis " << row;
  }
}

// At its least size each window keeps every row of its grid in view, and the grid off its chart.
TEST_F(MainWindowTest, AtTheirLeastSizesGridsShowEveryRowBesideTheirCharts) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  MenuAction(window, "组网", "组网(多轴)")->trigger();
  AxisNetworkWindow* network =
      window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow"));
  ASSERT_NE(network, nullptr);
  const struct {
    const char* name;
    QWidget* window;
    QTableWidget* grid;
    QWidget* chart;
  } windows[] = {
      {"main", &window, window.findChild<ui::ValueGrid*>(QStringLiteral("valueGrid")),
       window.findChild<ui::MonitorChart*>(QStringLiteral("monitorChart"))},
      {"parameters", session.Params().window(),
       session.Params().findChild<QTableWidget*>(QStringLiteral("paramGrid")), nullptr},
      {"axis network", network, qlx::test::ValueGrid(*network), network->findChild<QChartView*>()},
  };
  for (const auto& w : windows) {
    // The least size is the larger of the set minimum and the layout's minimum hint in each
    // dimension, since a resize below either would not be kept.
    const QSize least = w.window->minimumSize().expandedTo(w.window->minimumSizeHint());
    w.window->resize(least);
    // The window system may apply a resize later, so the test waits for the size, then lets the
    // layout settle before measuring.
    ASSERT_TRUE(RunUntil([&] { return w.window->size() == least; })) << w.name;
    QCoreApplication::processEvents();
    for (int row = 0; row < w.grid->rowCount(); ++row) {
      EXPECT_LE(w.grid->rowViewportPosition(row) + w.grid->rowHeight(row),
                w.grid->viewport()->height())
          << w.name << " row " << row;
      EXPECT_GE(w.grid->rowHeight(row), w.grid->fontMetrics().height()) << w.name << " row " << row;
    }
    // The parameter window has no chart, so only its rows are checked.
    if (!w.chart) continue;
    // Both rectangles are mapped into the window's coordinates, so they can be compared for
    // overlap.
    const QRect grid(w.grid->mapTo(w.window, QPoint(0, 0)), w.grid->size());
    const QRect chart(w.chart->mapTo(w.window, QPoint(0, 0)), w.chart->size());
    EXPECT_FALSE(grid.intersects(chart)) << w.name;
    EXPECT_GE(w.chart->height(), 150) << w.name;
  }
}

TEST_F(MainWindowTest, AboutBoxOpensFromTheHelpMenuAndClosesWithOk) {
  ConsoleOnBus session(environment_);
  QString title;
  QStringList texts;
  // The About dialog runs modally and blocks the trigger below. This timer, queued first, reads
  // the title and labels from inside its loop, then clicks OK to close the dialog.
  QTimer::singleShot(50, [&] {
    auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
    if (!about) return;
    title = about->windowTitle();
    for (const QLabel* label : about->findChildren<QLabel*>()) texts << label->text();
    about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
  });
  MenuAction(session.Window(), "帮助", "关于 QLX(&A)...")->trigger();
  // The dialog's title carries the program name, and one of its labels holds the project version.
  EXPECT_EQ(title, "关于 QLX");
  // The project's version, in the written form "QLX 1.0 版".
  EXPECT_TRUE(texts.contains(QStringLiteral("QLX %1 版").arg(QLatin1String(kVersion))))
      << texts.join('|').toStdString();
}

}  // namespace
}  // namespace qlx::test
