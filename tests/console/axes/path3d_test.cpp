/*
 * Tests the 3D path window on a simulated bus of three drives, mostly through a view that records
 * the calls made on it. PlaceDrives enables every station and moves each one to its entry in
 * kTargets, so every position the window reads back is known in advance. Pictures cuts the
 * recorded Clear, point and Refresh calls into one list of points per refresh. The tests check
 * that each refresh draws one more point at the drives' positions, that streaming needs an open
 * port and an answer from station 1, that each axis file goes to its own station, and that the
 * real scatter view shows the points on black.
 */
#include <gtest/gtest.h>

#include <Q3DScatter>
#include <Q3DTheme>
#include <QPushButton>
#include <QScatter3DSeries>
#include <QScatterDataProxy>
#include <QSignalSpy>
#include <QTest>

#include "common/protocol/drive_protocol.h"
#include "console/axes/path_window_3d.h"
#include "console/axes/scatter_path3d_view.h"
#include "console/comm/drive_link.h"
#include "console/comm/words.h"
#include "console/ui/dialog_hooks.h"
#include "tests/console/axes/recording_view.h"
#include "tests/console/axes/sim_link.h"
#include "tests/support/window_parts.h"

namespace qlx {
namespace {

using test::RunUntil;
using test::SimLink;
using test::ViewCall;

// Indexed by station minus one. 70000 does not fit in 16 bits and -2000 is negative, so both words
// of each split pair have to arrive right.
constexpr std::int32_t kTargets[3] = {1000, -2000, 70000};

// Puts each station at its own place: enabled, moved there, settled.
void PlaceDrives(SimLink& link) {
  // The broadcast enable comes first; the moves below are sent one station at a time.
  ASSERT_TRUE(link.OnLink(
      [&](DriveLink& d) { return d.SendCommand(kBroadcastAddress, code::kMotorEnable); }));
  for (std::uint8_t station = 1; station <= 3; ++station) {
    // The 32-bit target travels as a high and a low word in the move-absolute frame, and a
    // separate move-start frame then sets it going.
    const WordPair words = SplitWords(kTargets[station - 1]);
    ASSERT_TRUE(link.OnLink([&](DriveLink& d) {
      return d.SendCommand(station, code::kMoveAbsolute, words.high, words.low);
    }));
    ASSERT_TRUE(
        link.OnLink([&](DriveLink& d) { return d.SendCommand(station, code::kMoveStart); }));
  }
  // Exact equality is required: a drive still on its way, or stopped short, keeps the wait going
  // until kHangLimit.
  ASSERT_TRUE(link.Sim().WaitFor(
      [&] {
        for (std::uint8_t station = 1; station <= 3; ++station) {
          if (link.Sim().Motion(station).actualPosition != kTargets[station - 1]) return false;
        }
        return true;
      },
      test::kHangLimit));
}

// The refreshes recorded so far: the points between each Clear and its Refresh.
std::vector<std::vector<ViewCall>> Pictures(const std::vector<ViewCall>& calls) {
  // A Clear starts a picture and a Refresh ends it. A picture still open at the end is left out,
  // and points before a Clear are dropped. For example, Clear, point, Refresh, Clear, point gives
  // one picture with one point.
  std::vector<std::vector<ViewCall>> pictures;
  std::vector<ViewCall> current;
  bool open = false;
  for (const ViewCall& call : calls) {
    switch (call.kind) {
      case ViewCall::kClear:
        EXPECT_FALSE(open) << "Clear inside a refresh";
        open = true;
        current.clear();
        break;
      case ViewCall::kPoint:
        EXPECT_TRUE(open) << "a point outside a refresh";
        current.push_back(call);
        break;
      case ViewCall::kRefresh:
        EXPECT_TRUE(open) << "Refresh without Clear";
        open = false;
        pictures.push_back(current);
        break;
    }
  }
  return pictures;
}

TEST(Path3D, ViewGetsClearPointsRefreshWithTheLatestPositions) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  PlaceDrives(link);
  auto calls = std::make_shared<std::vector<ViewCall>>();
  PathWindow3D window(link.Session(), std::make_unique<test::RecordingView>(calls), nullptr);
  // The mark is taken after PlaceDrives, so only requests sent once streaming starts are checked
  // at the end.
  const std::size_t mark = link.Mark();
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  // The button text changes only after station 1 has answered, so this wait confirms that
  // streaming really began.
  ASSERT_TRUE(RunUntil([&] {
    return qlx::test::StreamButton(window)->text() == QString::fromUtf8("实时数据停止");
  }));
  ASSERT_TRUE(RunUntil([&] { return Pictures(*calls).size() >= 4; }));
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  // Stopping is not immediate, so the test waits for the window to report that it has stopped.
  ASSERT_TRUE(RunUntil([&] { return !window.Streaming(); }));
  EXPECT_TRUE(window.HistoryTimerActive());

  const auto pictures = Pictures(*calls);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The history starts empty and gains one reading per tick, so refresh i holds i + 1 points.
    // With the drives settled, every point sits at the targets.
    ASSERT_EQ(pictures[i].size(), i + 1) << "one more point each tick";
    for (const ViewCall& point : pictures[i]) {
      EXPECT_EQ(point.x, kTargets[0]);
      EXPECT_EQ(point.y, kTargets[1]);
      EXPECT_EQ(point.z, kTargets[2]);
    }
  }
  // No file loaded: the axes have no points, so none is sent.
  EXPECT_TRUE(test::WithCodes(link.AllRequestsSince(mark), {code::kQueuePoint}).empty());
}

// Only stations 2 and 3 exist here, so station 1 never answers.
TEST(Path3D, StreamingButtonNeedsAnOpenPortAndStationOne) {
  auto calls = std::make_shared<std::vector<ViewCall>>();
  {
    SimLink link({2, 3});
    ASSERT_TRUE(link.Opened());
    link.UseConsoleTiming();
    PathWindow3D window(link.Session(), std::make_unique<test::RecordingView>(calls), nullptr);
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    // WaitIdle lets the probe finish and processEvents lets the window take its result, so the
    // label check sees the final state.
    link.Thread().WaitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(qlx::test::StreamButton(window)->text(), QString::fromUtf8("实时数据发送"));
    EXPECT_FALSE(window.HistoryTimerActive() || window.FeedTimersActive());
    // With the port closed, a second click must not start streaming either.
    link.ClosePort();
    QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
    link.Thread().WaitIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.Streaming());
  }
  // Checked after the window is destroyed: the view was never asked to draw anything.
  EXPECT_TRUE(calls->empty());
}

TEST(Path3D, StreamsEachAxisFileToItsStation) {
  SimLink link;
  ASSERT_TRUE(link.Opened());
  const char* const buttons[3] = {"loadX", "loadY", "loadZ"};
  PathWindow3D window(
      link.Session(),
      std::make_unique<test::RecordingView>(std::make_shared<std::vector<ViewCall>>()), nullptr);
  std::string path;
  ui::DialogHooks hooks;
  hooks.askOpenFile = [&](QWidget*, const QString&) { return QString::fromStdString(path); };
  window.SetHooks(hooks);
  for (int axis = 0; axis < 3; ++axis) {
    // Axis a gets positions a*100+1 and a*100+2, both with speed a+1. For example, axis 2 gets 201
    // and 202 at speed 3.
    path = link.WriteTrajectory("axis" + std::to_string(axis) + ".txt",
                                {axis * 100 + 1, axis * 100 + 2}, {axis + 1, axis + 1});
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(buttons[axis])),
                      Qt::LeftButton);
  }
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  // Four points per station means each two-line file has been sent at least twice.
  ASSERT_TRUE(RunUntil([&] {
    for (std::uint8_t station = 1; station <= 3; ++station) {
      if (link.Sim().QueueContents(station).size() < 4) return false;
    }
    return true;
  }));
  for (int axis = 0; axis < 3; ++axis) {
    const auto queued = link.Sim().QueueContents(static_cast<std::uint8_t>(axis + 1));
    for (std::size_t i = 0; i < queued.size(); ++i) {
      // The queue alternates between the file's two positions, so i % 2 picks which one is
      // expected. For axis 1 that is 101, 102, 101, 102.
      EXPECT_EQ(queued[i].position, axis * 100 + 1 + static_cast<int>(i % 2));
      EXPECT_EQ(queued[i].speed, axis + 1);
    }
  }
  QSignalSpy menu(&window, &PathWindow3D::runStateMenuRequested);
  // The Run button only asks for the run-state menu; it does not touch the console's drive
  // address.
  QTest::mouseClick(qlx::test::RunButton(window), Qt::LeftButton);
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(link.Session().Settings().driveAddress, 1) << "the console's drive address stays";
  // Closed, it hands the line back as the other multi-axis windows do; streaming goes on.
  window.show();
  QSignalSpy handedBack(&window, &PathWindow3D::lineHandedBack);
  window.close();
  EXPECT_EQ(handedBack.count(), 1);
  EXPECT_TRUE(window.FeedTimersActive());
}

// The real view needs OpenGL: the test script runs the tests under xvfb-run for it.
TEST(RealPath3DView, ShowsTheLatestPointsOnBlack) {
  // The test is skipped rather than failed when no OpenGL context can be made.
  if (!axes::OpenGLAvailable()) {
    GTEST_SKIP() << "no OpenGL context can be created here; run the tests under xvfb-run "
                    "(scripts/test does) to check the real 3D view";
  }
  SimLink link;
  ASSERT_TRUE(link.Opened());
  PlaceDrives(link);
  PathWindow3D window(link.Session(), std::make_unique<axes::ScatterPath3DView>(), nullptr);
  window.show();
  auto* graph = qlx::test::EmbeddedWindow<Q3DScatter>(window, QStringLiteral("graph3d"));
  auto* points =
      qlx::test::Named<QScatter3DSeries>(graph->seriesList(), QStringLiteral("points3d"), "series");
  EXPECT_EQ(graph->activeTheme()->backgroundColor(), QColor(Qt::black));
  EXPECT_EQ(graph->activeTheme()->windowColor(), QColor(Qt::black));
  QTest::mouseClick(qlx::test::StreamButton(window), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return points->dataProxy()->itemCount() >= 3; }));
  const QScatterDataItem* item = points->dataProxy()->itemAt(0);
  ASSERT_NE(item, nullptr);
  // The second drive is plotted on the graph's z and the third on its y, which is the scatter
  // graph's vertical axis.
  EXPECT_EQ(item->x(), kTargets[0]);
  EXPECT_EQ(item->z(), kTargets[1]);
  EXPECT_EQ(item->y(), kTargets[2]);

  // The corner pixel of an offscreen render must be the black background.
  const QImage image = graph->renderToImage(0, QSize(200, 160));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::black));
}

}  // namespace
}  // namespace qlx
