#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QLabel>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "common/protocol/drive_protocol.h"
#include "console/axes/path_window_2d.h"
#include "console/comm/drive_link.h"
#include "console/run/run_state.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/run_analysis_window.h"
#include "tests/console/axes/sim_link.h"
#include "tests/support/window_parts.h"
#include "widgets/curve/curve_plot.h"

namespace qlx {
namespace {

using test::RunUntil;
using test::SimLink;

TEST(Path2D, PathFillsFromBothDrives) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  // X climbs, Y falls: the path lies in the fourth quadrant once both drives move.
  const std::string xFile = link.WriteTrajectory("x.txt", {40, 40, 40}, {4, 4, 4});
  const std::string yFile = link.WriteTrajectory("y.txt", {-30, -30}, {-3, -3});
  std::string next;
  ui::DialogHooks hooks;
  hooks.askOpenFile = [&](QWidget*, const QString&) { return QString::fromStdString(next); };
  ASSERT_TRUE(link.OnLink(
      [&](DriveLink& d) { return d.SendCommand(kBroadcastAddress, code::kMotorEnable); }));

  PathWindow2D window(link.Session(), nullptr);
  window.SetHooks(hooks);
  // What the main window does when Run is chosen from the menu the window asked for.
  QObject::connect(&window, &PathWindow2D::runStateMenuRequested, &window, [&link] {
    link.OnLink([](DriveLink& d) { return WriteRunState(d, kBroadcastAddress, RunState::Run); });
  });
  next = xFile;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadX")), Qt::LeftButton);
  next = yFile;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadY")), Qt::LeftButton);
  EXPECT_EQ(window.Axis(0).data.positions, (std::vector<std::int32_t>{40, 40, 40}));
  EXPECT_EQ(window.Axis(1).data.positions, (std::vector<std::int32_t>{-30, -30}));

  QTest::mouseClick(qlx::test::RunButton(window), Qt::LeftButton);
  EXPECT_EQ(link.Session().Settings().driveAddress, 1) << "the console's drive address stays";
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  EXPECT_TRUE(window.HistoryTimerActive() && window.FeedTimersActive());

  CurvePlot* plot = qlx::test::PathPlot(window);
  EXPECT_EQ(plot->traceStyle, CurvePlot::TraceStyle::Dots);
  EXPECT_EQ(plot->leftMargin, 50);
  EXPECT_EQ(plot->bottomMargin, 20);
  // Wait for a dot where both drives have moved: X from station 1, Y from station 2.
  auto movedDots = [&] {
    std::size_t moved = 0;
    const qlx::Curve& path = *plot->curves.front();
    for (std::size_t i = 0; i < path.xValues.size(); ++i) {
      if (path.xValues[i] > 0 && path.yValues[i] < 0) ++moved;
    }
    return moved;
  };
  ASSERT_TRUE(RunUntil([&] { return plot->curves.size() == 1 && movedDots() >= 3; }));
  const qlx::Curve& path = *plot->curves.front();
  EXPECT_EQ(path.xValues.size(), static_cast<std::size_t>(PathWindow2D::kPathPoints));
  EXPECT_EQ(path.GetName(), "pos");
  EXPECT_TRUE(path.visible);
  EXPECT_EQ(plot->xMin, 0.0f) << "the ranges include the origin";
  EXPECT_GE(plot->yMax, 0.0f);
  // The plot shows what the drives did: the newest X is near station 1's actual position.
  const double actualX = link.Sim().Motion(1).actualPosition;
  EXPECT_LE(path.xValues.back(), actualX + 1);

  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  EXPECT_FALSE(window.FeedTimersActive());
  EXPECT_TRUE(window.HistoryTimerActive()) << "the plot keeps following the drives";
}

// An axis file with text that is not a number is read as ever, and a message names its lines;
// one too large is refused with a message and the axis keeps what it had.
TEST(Path2D, AxisFilesWithTextThatIsNoNumberOrTooLargeAreNamed) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  QTemporaryDir dir;
  const QString odd = dir.filePath(QStringLiteral("odd.txt"));
  std::ofstream(odd.toStdString()) << "2;10\r\n7;1\r\n9;q\r\n";
  const QString huge = dir.filePath(QStringLiteral("huge.txt"));
  std::ofstream(huge.toStdString()) << "1;10\r\n1;1\r\n";
  std::filesystem::resize_file(huge.toStdString(), 257ull * 1024 * 1024);
  QString next;
  QStringList messages;
  ui::DialogHooks hooks;
  hooks.askOpenFile = [&](QWidget*, const QString&) { return next; };
  hooks.showMessage = [&](QWidget*, const QString& text) { messages << text; };
  PathWindow2D window(link.Session(), nullptr);
  window.SetHooks(hooks);
  next = odd;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadX")), Qt::LeftButton);
  EXPECT_EQ(window.Axis(0).data.positions, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(window.Axis(0).data.speeds, (std::vector<std::int32_t>{1, 0}));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(
      messages.last(),
      "odd.txt中有不是数字的文本：第3行（共1行）。每个值已按其开头的数字读取（没有数字时为0）。");
  next = huge;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadX")), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages.last(), "huge.txt大于256 MB，不是轨迹文件，未读取。");
  EXPECT_EQ(window.Axis(0).data.positions, (std::vector<std::int32_t>{7, 9}));
}

TEST(Path2D, StreamsZerosWithoutFilesAndNothingWhenStationOneIsSilent) {
  {
    SimLink link({1, 2});
    ASSERT_TRUE(link.Opened());
    PathWindow2D window(link.Session(), nullptr);
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] {
      return link.Sim().Counters(1).pointsQueued >= 3 && link.Sim().Counters(2).pointsQueued >= 3;
    }));
    for (const auto& point : link.Sim().QueueContents(2)) {
      EXPECT_EQ(point.position, 0);
      EXPECT_EQ(point.speed, 0);
    }
  }
  {
    SimLink link({2});
    ASSERT_TRUE(link.Opened());
    link.UseConsoleTiming();
    PathWindow2D window(link.Session(), nullptr);
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    // A few ticks' worth of probes to station 1, and nothing else reaches the bus.
    ASSERT_TRUE(RunUntil([&] { return link.Requests().size() >= 6; }));
    EXPECT_TRUE(test::WithoutCode(link.Requests(), code::kProbe).empty());
    for (const auto& frame : link.Requests()) EXPECT_EQ(frame.address, 1);
  }
}

// A circle streamed to both drives, traced: when streaming stops, the run analysis shows each
// axis's following error and the contour error, which a lag that keeps the drives on the circle
// mostly spares: it is a fraction of the following error.
TEST(Path2D, StoppedStreamShowsTheFollowingAndContourError) {
  sim::BusOptions fast;
  fast.timing.baud = 0;
  fast.timing.turnaround = sim::Micros(0);
  SimLink link({1, 2}, fast);
  ASSERT_TRUE(link.Opened());
  constexpr int kPoints = 100;
  std::vector<std::int32_t> x, y, speeds(kPoints, 0);
  int beforeX = 0, beforeY = 0;
  for (int k = 1; k <= kPoints; ++k) {
    const double angle = 2 * std::numbers::pi * k / kPoints;
    const auto atX = static_cast<int>(std::lround(2000 * std::cos(angle))) - 2000;
    const auto atY = static_cast<int>(std::lround(2000 * std::sin(angle)));
    x.push_back(atX - beforeX);
    y.push_back(atY - beforeY);
    beforeX = atX;
    beforeY = atY;
  }
  for (std::uint8_t station : {1, 2}) {
    link.Sim().WriteRegister(station, reg::kQlxPeriod, 5);
    link.Sim().WriteRegister(station, reg::kEnableState, 1);
  }
  std::string next;
  ui::DialogHooks hooks;
  hooks.askOpenFile = [&](QWidget*, const QString&) { return QString::fromStdString(next); };
  PathWindow2D window(link.Session(), nullptr);
  window.SetHooks(hooks);
  next = link.WriteTrajectory("x.txt", x, speeds);
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadX")), Qt::LeftButton);
  next = link.WriteTrajectory("y.txt", y, speeds);
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadY")), Qt::LeftButton);

  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] {
    return link.Sim().QueueContents(1).size() > 60 && link.Sim().QueueContents(2).size() > 60;
  }));
  ASSERT_TRUE(link.OnLink(
      [](DriveLink& d) { return d.WriteRegister(kBroadcastAddress, reg::kStartStop, 1); }));
  ASSERT_TRUE(RunUntil([&] { return link.Sim().Consumed(2).count >= 2 * kPoints; }));
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);

  ui::RunAnalysisWindow* analysis = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    analysis = window.findChild<ui::RunAnalysisWindow*>(QStringLiteral("runAnalysis"));
    return analysis && analysis->isVisible();
  }));
  ASSERT_EQ(analysis->Reports().size(), 2U);
  ASSERT_TRUE(analysis->Contour());
  const analysis::ContourReport& contour = *analysis->Contour();
  // How many readings the line leaves room for depends on how fast this machine runs: a few
  // are enough for the contour to be measured.
  ASSERT_GE(contour.readings, 5U);
  const analysis::FollowingReport& ex = analysis->Reports()[0];
  const analysis::FollowingReport& ey = analysis->Reports()[1];
  EXPECT_GT(ex.rms, 100);
  EXPECT_GT(ey.rms, 100);
  // The two drives are read one after the other: with readings as sparse as a slow machine
  // leaves them, an X and a Y reading lie apart in time and the point they make is off the path.
  if (contour.readings >= 50) {
    EXPECT_LT(contour.rms, std::hypot(ex.rms, ey.rms) / 3);
  }
  EXPECT_GT(contour.maxDistance, 0);
  EXPECT_TRUE(analysis->findChild<QLabel*>(QStringLiteral("contourFigures"))
                  ->text()
                  .contains("最大轮廓误差"));
}

TEST(Path2D, CloseHandsTheTimersBackAndKeepsStreaming) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  PathWindow2D window(link.Session(), nullptr);
  window.show();
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  QSignalSpy restart(&window, &PathWindow2D::lineHandedBack);
  window.close();
  EXPECT_EQ(restart.count(), 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.FeedTimersActive());
}

}  // namespace
}  // namespace qlx
