#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "console/axes/path_window_2d.h"
#include "console/comm/drive_codes.h"
#include "console/comm/drive_link.h"
#include "console/run/run_state.h"
#include "console/ui/dialog_hooks.h"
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
      [&](DriveLink& d) { return d.SendCommand(kBroadcastAddress, Code::MotorEnable); }));

  PathWindow2D window(link.Thread(), nullptr);
  window.SetHooks(hooks);
  QObject::connect(&window, &PathWindow2D::runStateMenuRequested, &window, [&link] {
    link.OnLink([](DriveLink& d) { return WriteRunState(d, RunState::Run); });
  });
  next = xFile;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadX")), Qt::LeftButton);
  next = yFile;
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("loadY")), Qt::LeftButton);
  EXPECT_EQ(window.Axis(0).data.positions, (std::vector<std::int32_t>{40, 40, 40}));
  EXPECT_EQ(window.Axis(1).data.positions, (std::vector<std::int32_t>{-30, -30}));

  QTest::mouseClick(qlx::test::RunButton(window), Qt::LeftButton);
  EXPECT_EQ(link.Link().DriveAddress(), 255);
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  EXPECT_TRUE(window.HistoryTimerActive() && window.FeedTimersActive());

  CurvePlot* plot = qlx::test::PathPlot(window);
  EXPECT_EQ(plot->traceStyle, CurvePlot::TraceStyle::Dots);
  EXPECT_EQ(plot->leftMargin, 50);
  EXPECT_EQ(plot->bottomMargin, 20);
  // Wait for a dot where both drives have moved: X from station 1, Y from station 2.
  auto movedDots = [&] {
    std::size_t moved = 0;
    const qlx::CCurve& path = *plot->curves.front();
    for (std::size_t i = 0; i < path.xValues.size(); ++i) {
      if (path.xValues[i] > 0 && path.yValues[i] < 0) ++moved;
    }
    return moved;
  };
  ASSERT_TRUE(RunUntil([&] { return plot->curves.size() == 1 && movedDots() >= 3; }));
  const qlx::CCurve& path = *plot->curves.front();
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

TEST(Path2D, StreamsZerosWithoutFilesAndNothingWhenStationOneIsSilent) {
  {
    SimLink link({1, 2});
    ASSERT_TRUE(link.Opened());
    PathWindow2D window(link.Thread(), nullptr);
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
    PathWindow2D window(link.Thread(), nullptr);
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    // A few ticks' worth of probes to station 1, and nothing else reaches the bus.
    ASSERT_TRUE(RunUntil([&] { return link.Requests().size() >= 6; }));
    EXPECT_TRUE(test::WithoutCode(link.Requests(), Code::Probe).empty());
    for (const auto& frame : link.Requests()) EXPECT_EQ(frame.address, 1);
  }
}

TEST(Path2D, CloseHandsTheTimersBackAndKeepsStreaming) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  PathWindow2D window(link.Thread(), nullptr);
  window.show();
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  QSignalSpy restart(&window, &PathWindow2D::mainTimersRestartRequested);
  window.close();
  EXPECT_EQ(restart.count(), 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.FeedTimersActive());
}

}  // namespace
}  // namespace qlx
