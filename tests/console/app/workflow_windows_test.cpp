// The bench workflows in the windows, against the virtual drive: recording the monitor
// readings (main and axis network window), exporting and importing parameters, the recent
// trajectory files, and the axis network window's chart held while zoomed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "console/app/console_windows.h"
#include "console/axes/axis_network_window.h"
#include "console/comm/param_rows.h"
#include "console/main/main_window.h"
#include "console/main/qlx_status_bar.h"
#include "console/params/parameter_window.h"
#include "console/ui/explore_chart_view.h"
#include "console/ui/recording_control.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/ser2net_server.h"
#include "tests/support/window_parts.h"

namespace qlx::test {
namespace {

namespace fs = std::filesystem;

struct Row {
  double time = 0;
  int station = 0;
  long setPosition = 0, actualPosition = 0;
  double setSpeed = 0, actualSpeed = 0;
  unsigned head = 0, tail = 0;
};

const char kRecordingHeader[] =
    "time_s,station,set_position,actual_position,set_speed_rpm,actual_speed_rpm,queue_head,"
    "queue_tail";

// The data rows of a recording; fails the test on a malformed line.
std::vector<Row> ReadRecording(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, kRecordingHeader);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    Row r;
    EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%d,%ld,%ld,%lf,%lf,%u,%u", &r.time, &r.station,
                          &r.setPosition, &r.actualPosition, &r.setSpeed, &r.actualSpeed, &r.head,
                          &r.tail),
              8)
        << line;
    rows.push_back(r);
  }
  return rows;
}

// Rows on the disk so far, while the recording goes on.
std::size_t RowsWritten(const fs::path& file) {
  std::ifstream in(file);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines > 0 ? lines - 1 : 0;
}

QAction* Entry(QMenuBar* bar, const QString& menu, const QString& entry) {
  for (QAction* top : bar->actions()) {
    if (top->text() != menu || !top->menu()) continue;
    for (QAction* action : top->menu()->actions()) {
      if (action->text() == entry) return action;
    }
  }
  return nullptr;
}

// The drive's built-in sine keeps its positions and speeds moving (amplitude 5000).
void StartSine(sim::DriveSim& bus, std::uint8_t station) {
  for (auto [reg, value] : {std::pair<std::uint16_t, std::uint16_t>{40, 1},
                            {315, 2},
                            {317, 0},
                            {318, 5000},
                            {319, 400},
                            {320, 0},
                            {316, 1}}) {
    bus.WriteRegister(station, reg, value);
  }
}

class WorkflowWindowsTest : public ::testing::Test {
 protected:
  // The first start says SysConfig.ini is missing; the tests look at the messages after it.
  static void ForgetStartMessages(ConsoleEnvironment& environment) { environment.messages.clear(); }

  ConsoleEnvironment environment_;
};

TEST_F(WorkflowWindowsTest, MainWindowRecordsTheReadingsItShows) {
  ConsoleOnBus session(environment_);
  ForgetStartMessages(environment_);
  MainWindow& window = session.Window();
  StartSine(session.Bus(), 1);
  ASSERT_TRUE(session.Connect());

  const fs::path csv = environment_.Folder() / "run.csv";
  environment_.nextSaveFile = QString::fromStdString(csv.string());
  QAction* start = Entry(window.menuBar(), "文件", "开始记录…");
  ASSERT_NE(start, nullptr);
  start->trigger();
  EXPECT_EQ(environment_.filters.value(0), QString::fromUtf8("CSV文件(*.csv)"));
  QLabel* label = RecordingLabel(*Part<ui::QlxStatusBar>(window, QStringLiteral("partsBar")));
  EXPECT_EQ(label->text(), QString::fromUtf8("正在记录：run.csv"));
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(start->text(), QString::fromUtf8("停止记录"));

  // Rows reach the file while the recording goes on, within about a second each.
  ASSERT_TRUE(RunUntil([&] { return RowsWritten(csv) >= 12; }));
  window.stopMainTimers();
  session.Settle();
  start->trigger();  // stop
  EXPECT_TRUE(label->isHidden());
  EXPECT_EQ(start->text(), QString::fromUtf8("开始记录…"));

  // Every row is one of the readings the chart shows: set position on channel 1, actual
  // position on channel 2, newest last.
  const std::vector<Row> rows = ReadRecording(csv);
  const std::deque<double>& set = window.History().Samples(0);
  const std::deque<double>& actual = window.History().Samples(1);
  ASSERT_GE(rows.size(), 12u);
  const std::size_t compared = std::min<std::size_t>(rows.size(), 60);
  for (std::size_t k = 1; k <= compared; ++k) {
    const Row& row = rows[rows.size() - k];
    EXPECT_EQ(row.station, 1);
    EXPECT_EQ(row.setPosition, set[set.size() - k]) << "row " << rows.size() - k;
    EXPECT_EQ(row.actualPosition, actual[actual.size() - k]) << "row " << rows.size() - k;
    EXPECT_LE(std::abs(row.setPosition), 5000) << "the drive's sine stays within its amplitude";
  }
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_GT(rows[k].time, rows[k - 1].time);
  EXPECT_TRUE(environment_.messages.isEmpty()) << environment_.messages.join("\n").toStdString();

  // A file that cannot be made: a message, no recording.
  environment_.nextSaveFile =
      QString::fromStdString((environment_.Folder() / "no" / "x.csv").string());
  start->trigger();
  EXPECT_FALSE(window.Recording().Recording());
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_TRUE(environment_.messages[0].startsWith(QString::fromUtf8("无法记录：")));
}

TEST_F(WorkflowWindowsTest, AxisNetworkWindowRecordsEveryAxisAndItsZoomHolds) {
  ConsoleOnBus session(environment_);
  MainWindow& window = session.Window();
  StartSine(session.Bus(), 2);
  ASSERT_TRUE(session.Connect());
  session.Windows().toggleAxisNetworkWindow();
  AxisNetworkWindow* axes =
      window.findChild<AxisNetworkWindow*>(QStringLiteral("axisNetworkWindow"));
  ASSERT_NE(axes, nullptr);
  qlx::test::AxisCheck(*axes, 1)->setChecked(true);
  qlx::test::AxisCheck(*axes, 2)->setChecked(true);

  const fs::path csv = environment_.Folder() / "axes.csv";
  environment_.nextSaveFile = QString::fromStdString(csv.string());
  QMenuBar* bar = axes->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QAction* start = Entry(bar, "文件", "开始记录…");
  ASSERT_NE(start, nullptr);
  start->trigger();
  EXPECT_EQ(qlx::test::RecordingLabel(*axes)->text(), QString::fromUtf8("正在记录：axes.csv"));

  // Streaming starts the monitors of the selected axes (the files are the zeros of a window
  // that loaded none; motion is not started).
  qlx::test::StreamButton(*axes)->click();
  ASSERT_TRUE(RunUntil([&] {
    return qlx::test::AxisSeries(*axes, 2)->count() == AxisNetworkWindow::kChartSamples;
  }));

  // Zoomed in: the monitor keeps adding points, the position axis stays where the user put it.
  ui::ExploreChartView* view = qlx::test::PositionView(*axes);
  const QPoint middle = view->viewport()->rect().center();
  QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  const double zoomedMin = qlx::test::PositionAxis(*axes)->min();
  const double zoomedMax = qlx::test::PositionAxis(*axes)->max();
  const double lastBefore =
      qlx::test::AxisSeries(*axes, 2)->at(AxisNetworkWindow::kChartSamples - 1).y();
  ASSERT_TRUE(RunUntil([&] {
    return qlx::test::AxisSeries(*axes, 2)->at(AxisNetworkWindow::kChartSamples - 1).y() !=
           lastBefore;
  }));
  EXPECT_EQ(qlx::test::PositionAxis(*axes)->min(), zoomedMin);
  EXPECT_EQ(qlx::test::PositionAxis(*axes)->max(), zoomedMax);
  // Back to the live view: the axis spans the sine again.
  view->resetView();
  EXPECT_NE(
      std::make_pair(qlx::test::PositionAxis(*axes)->min(), qlx::test::PositionAxis(*axes)->max()),
      std::make_pair(zoomedMin, zoomedMax));

  qlx::test::StreamButton(*axes)->click();
  ASSERT_TRUE(RunUntil([&] { return RowsWritten(csv) >= 10; }));
  // Unselected (the window reads its check boxes when streaming is switched), the axes'
  // monitors stop taking readings; what is under way still arrives.
  for (int axis = 1; axis <= 2; ++axis) qlx::test::AxisCheck(*axes, axis)->setChecked(false);
  qlx::test::StreamButton(*axes)->click();
  qlx::test::StreamButton(*axes)->click();
  session.Settle();
  start->trigger();
  EXPECT_TRUE(qlx::test::RecordingLabel(*axes)->isHidden());

  // Rows of both stations; the last of each is what that axis's grid row shows.
  const std::vector<Row> rows = ReadRecording(csv);
  std::map<int, Row> last;
  for (const Row& row : rows) last[row.station] = row;
  ASSERT_EQ(last.size(), 2u);
  for (const auto& [station, row] : last) {
    EXPECT_EQ(
        QString::number(row.setPosition),
        qlx::test::ValueGrid(*axes)->item(station, AxisNetworkWindow::kColSetPosition)->text())
        << "station " << station;
    EXPECT_EQ(
        QString::number(row.actualPosition),
        qlx::test::ValueGrid(*axes)->item(station, AxisNetworkWindow::kColActualPosition)->text())
        << "station " << station;
    EXPECT_EQ(QString::number(row.tail),
              qlx::test::ValueGrid(*axes)->item(station, AxisNetworkWindow::kColQueueTail)->text());
  }
}

TEST_F(WorkflowWindowsTest, ParameterWindowExportsAndImportsABackup) {
  ConsoleOnBus session(environment_);
  ForgetStartMessages(environment_);
  session.Bus().WriteRegister(1, 313, 7);
  session.Bus().WriteRegister(1, 315, 1);
  ASSERT_TRUE(session.Connect());
  session.Window().stopMainTimers();
  session.Settle();
  ParameterWindow& params = session.Params();
  QSignalSpy finished(&params, &ParameterWindow::backupFinished);

  const fs::path backup = environment_.Folder() / "drive.txt";
  environment_.nextSaveFile = QString::fromStdString(backup.string());
  params.findChild<QAction*>(QStringLiteral("exportAction"))->trigger();
  ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(finished.at(0).at(0).toBool());
  std::ifstream in(backup);
  std::stringstream text;
  text << in.rdbuf();
  for (const char* line : {"# address=1\n", "period=7\n", "run-mode=内部FLASH\n"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << " in\n" << text.str();
  }
  EXPECT_EQ(session.Part(5), QString::fromUtf8("参数已导出：drive.txt"));

  // The drive changes; the import writes the backup back and says what changed.
  session.Bus().WriteRegister(1, 313, 33);
  session.Bus().WriteRegister(1, 315, 2);
  environment_.nextOpenFile = QString::fromStdString(backup.string());
  params.findChild<QAction*>(QStringLiteral("importAction"))->trigger();
  ASSERT_TRUE(RunUntil([&] { return finished.count() == 2; }));
  EXPECT_TRUE(finished.at(1).at(0).toBool());
  EXPECT_EQ(session.Bus().ReadRegister(1, 313), 7);
  EXPECT_EQ(session.Bus().ReadRegister(1, 315), 1);
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_TRUE(environment_.messages[0].startsWith(QString::fromUtf8("已导入参数，2 项有变化")));
  EXPECT_TRUE(environment_.messages[0].contains(QString::fromUtf8("QLX周期(ms): 33 → 7")))
      << environment_.messages[0].toStdString();
  EXPECT_EQ(params.CellText(param_row::kQlxPeriod), "7");

  // A damaged file: refused with a message before a single frame goes out.
  const fs::path damaged = environment_.WriteFile("damaged.txt", "period=7\nperiod=8\n");
  const std::uint64_t frames = session.Bus().Counters().framesHeard;
  environment_.nextOpenFile = QString::fromStdString(damaged.string());
  params.findChild<QAction*>(QStringLiteral("importAction"))->trigger();
  ASSERT_EQ(finished.count(), 3);
  EXPECT_FALSE(finished.at(2).at(0).toBool());
  ASSERT_EQ(environment_.messages.size(), 2);
  EXPECT_TRUE(
      environment_.messages[1].startsWith(QString::fromUtf8("导入参数失败，未写入任何参数：")))
      << environment_.messages[1].toStdString();
  session.Settle();
  EXPECT_EQ(session.Bus().Counters().framesHeard, frames);
  EXPECT_EQ(session.Bus().ReadRegister(1, 313), 7);
}

TEST_F(WorkflowWindowsTest, FileMenuOffersTheLastFiveTrajectoriesAcrossRuns) {
  std::vector<fs::path> files;
  for (int i = 1; i <= 6; ++i) {
    files.push_back(environment_.WriteFile("t" + std::to_string(i) + ".txt", RampText(i + 2)));
  }
  auto recentEntries = [](MainWindow& window) {
    QStringList texts;
    for (QAction* action : window.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions()) {
      if (action->text().startsWith('&')) texts << action->text();
    }
    return texts;
  };
  {
    ConsoleOnBus session(environment_);
    for (const fs::path& file : files) session.Load(file);
    session.Load(files[2]);  // loaded again: to the front, once
    const QStringList entries = recentEntries(session.Window());
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], "&1 " + QString::fromStdString(files[2].string()));
    EXPECT_EQ(entries[1], "&2 " + QString::fromStdString(files[5].string()));
    EXPECT_EQ(entries[4], "&5 " + QString::fromStdString(files[1].string()));
  }
  // In the console's own settings file, not in SysConfig.ini.
  std::ifstream ini(environment_.Folder() / "QlxConsole.ini");
  std::stringstream content;
  content << ini.rdbuf();
  EXPECT_NE(content.str().find("[RECENT]"), std::string::npos) << content.str();

  ConsoleOnBus next(environment_);
  ForgetStartMessages(environment_);
  MainWindow& window = next.Window();
  ASSERT_EQ(window.RecentFiles().size(), 5u);
  QAction* third = nullptr;
  for (QAction* action : window.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions()) {
    if (action->text().startsWith("&3 ")) third = action;
  }
  ASSERT_NE(third, nullptr);
  third->trigger();  // t5.txt, 7 points
  EXPECT_EQ(window.Trajectory().positions.size(), 7u);
  EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("streamButton"))->isEnabled());
  EXPECT_EQ(recentEntries(window)[0], "&1 " + QString::fromStdString(files[4].string()));

  // A file that is gone: said so, and dropped from the menu.
  fs::remove(files[1]);
  for (QAction* action : window.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions()) {
    if (action->text().endsWith("t2.txt")) action->trigger();
  }
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_TRUE(environment_.messages[0].startsWith(QString::fromUtf8("文件不存在：")));
  EXPECT_EQ(recentEntries(window).size(), 4);
}

// The port cell takes tcp://HOST:PORT: the console connects through a real ser2net in front of
// the virtual drive, and shows the link lost when the server goes away.
TEST_F(WorkflowWindowsTest, ParameterWindowConnectsThroughSer2net) {
  ConsoleOnBus session(environment_);
  session.Bus().WriteRegister(1, 313, 9);
  Ser2netServer server(session.Bus().SlavePath());
  ParameterWindow& params = session.Params();
  params.SetCellText(param_row::kPort, QString::fromStdString(server.Url()));
  params.SetCellText(param_row::kBaudRate, QStringLiteral("115200"));
  params.findChild<QPushButton*>(QStringLiteral("connectButton"))->click();
  session.Settle();
  ASSERT_EQ(params.findChild<QPushButton*>(QStringLiteral("connectButton"))->text(),
            QString::fromUtf8("断开"))
      << server.Log();
  EXPECT_EQ(session.Part(5), QString::fromUtf8("连接到驱动器"));
  EXPECT_EQ(params.CellText(param_row::kQlxPeriod), "9");
  ASSERT_TRUE(RunUntil([&] { return session.Part(1) == QString::fromUtf8("连接"); }));

  server.Kill();
  ASSERT_TRUE(RunUntil([&] { return session.Part(1) == QString::fromUtf8("断开"); }));
  EXPECT_EQ(session.PartColour(1), QColor(255, 0, 0));
}

}  // namespace
}  // namespace qlx::test
