// Where the windows open, on screens from a small laptop's to a large desktop's.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "console/main/frame_placement.h"
#include "console/main/window_placement.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::ui {
namespace {

// Frames as the console's start-up windows have them on a desktop with a 30-pixel title bar and
// 4-pixel borders: the main window 568 by 620, the control panel 392 wide, the parameter
// window 334 wide, both from 20 pixels above the main window's frame to its bottom.
StartupFrames Wanted(int mainX, int mainY) {
  const QRect main(mainX, mainY, 568, 620);
  StartupFrames frames;
  frames.main = main;
  frames.panel = QRect(main.x() + 4 - 15 - 384 - 4, main.y() - 20, 392, main.height() + 20);
  frames.params =
      QRect(main.x() + main.width() - 4 + 10 - 4, main.y() - 20, 334, main.height() + 20);
  return frames;
}

const QSize kMainLeast(430, 480);

void ExpectClear(const StartupFrames& f, const QRect& area, const std::string& label) {
  for (const QRect& frame : {f.main, f.panel, f.params}) {
    EXPECT_TRUE(area.contains(frame)) << label;
  }
  EXPECT_FALSE(f.main.intersects(f.panel)) << label;
  EXPECT_FALSE(f.main.intersects(f.params)) << label;
  EXPECT_FALSE(f.panel.intersects(f.params)) << label;
}

TEST(WindowPlacement, StartupWindowsFitBesideOneAnotherWhereTheScreenAllows) {
  const struct {
    QRect area;
    QPoint main;
  } cases[] = {
      {{0, 0, 1920, 1040}, {676, 210}},   // centred by the window manager: nothing moves
      {{0, 0, 1920, 1040}, {0, 0}},       // at the top left: the group moves right and down
      {{0, 0, 1920, 1040}, {1800, 900}},  // near the bottom right: it moves back on the screen
      {{0, 27, 1366, 714}, {400, 100}},   // a laptop with a panel at the top
      {{0, 0, 1280, 600}, {300, 40}},     // too narrow and too low: the main window gives room
      {{1920, 0, 1600, 900}, {2200, 0}},  // a second screen right of the first
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.area.width()) + "x" +
                              std::to_string(c.area.height()) + " at " +
                              std::to_string(c.main.x()) + "," + std::to_string(c.main.y());
    const StartupFrames wanted = Wanted(c.main.x(), c.main.y());
    const StartupFrames placed = ArrangeStartupWindows(c.area, wanted, kMainLeast);
    ExpectClear(placed, c.area, label);
    // The written arrangement holds: same gaps, same tops, the sides ending with the main window.
    EXPECT_EQ(placed.main.left() - placed.panel.right(), wanted.main.left() - wanted.panel.right())
        << label;
    EXPECT_EQ(placed.params.left() - placed.main.right(),
              wanted.params.left() - wanted.main.right())
        << label;
    EXPECT_EQ(placed.panel.top() - placed.main.top(), -20) << label;
    EXPECT_EQ(placed.params.bottom(), placed.main.bottom()) << label;
    EXPECT_GE(placed.main.width(), kMainLeast.width()) << label;
    EXPECT_GE(placed.main.height(), kMainLeast.height()) << label;
  }
  // Where the screen allows, the main window stays where it was put.
  const StartupFrames centred = Wanted(676, 210);
  EXPECT_EQ(ArrangeStartupWindows({0, 0, 1920, 1040}, centred, kMainLeast).main, centred.main);
}

TEST(WindowPlacement, OnAScreenTooSmallForAllThreeEachStaysOnIt) {
  const QRect area(0, 0, 1024, 600);
  const StartupFrames placed = ArrangeStartupWindows(area, Wanted(100, 100), kMainLeast);
  for (const QRect& frame : {placed.main, placed.panel, placed.params}) {
    EXPECT_TRUE(area.contains(frame));
  }
}

TEST(WindowPlacement, WrittenPlacesGrowAwayFromTheMainWindow) {
  const QRect client(400, 200, 560, 500);  // right edge 960, bottom 700
  EXPECT_EQ(ParamWindowPlace(client), QRect(970, 155, 326, 545));
  EXPECT_EQ(ControlPanelPlace(client), QRect(100, 155, 285, 545));
  EXPECT_EQ(AxisNetworkPlace(client), QRect(100, 155, 860, 545));
  EXPECT_EQ(PathWindowPlace(client), QRect(400, 155, 560, 545));
  // Wider or taller than written: the edge that faces the main window stays.
  EXPECT_EQ(ControlPanelPlace(client, {384, 600}), QRect(1, 155, 384, 600));
  EXPECT_EQ(AxisNetworkPlace(client, {1000, 0}), QRect(-40, 155, 1000, 545));
  // Over a control panel wider than written, to its left edge.
  EXPECT_EQ(AxisNetworkPlace(client, {}, 384), QRect(1, 155, 959, 545));
  EXPECT_EQ(ParamWindowPlace(client, {340, 0}), QRect(970, 155, 340, 545));
}

TEST(WindowPlacement, FitInsideMovesAndCutsToTheArea) {
  const QRect area(0, 30, 1000, 700);
  EXPECT_EQ(FitInside({-40, 10, 300, 200}, area), QRect(0, 30, 300, 200));
  EXPECT_EQ(FitInside({900, 600, 300, 200}, area), QRect(700, 530, 300, 200));
  EXPECT_EQ(FitInside({100, 100, 1200, 200}, area), QRect(0, 100, 1000, 200));
  EXPECT_EQ(FitInside({100, 100, 300, 200}, area), QRect(100, 100, 300, 200));
}

// A window placed (as the placement rules may ask on a crowded screen) with its title bar above
// the screen: once it is framed its frame is moved inside the available area, only that once.
TEST(FramePlacement, AWindowsFrameIsKeptInsideTheAvailableArea) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window(nullptr, Qt::Window);
  const QMargins guess = FrameMarginsOf(&window);
  EXPECT_EQ(guess, kLikelyFrame);  // not framed before it is shown
  const QRect frame(area.left() + 40, area.top() - 25, 300, 200);
  PlaceFrame(&window, frame, guess);
  KeepFrameInside(&window, area, frame.marginsRemoved(guess));
  window.show();
  ASSERT_TRUE(test::RunUntil([&] { return area.contains(window.frameGeometry()); }))
      << window.frameGeometry().y();
  // The client area where it was placed, as far as the screen allows.
  EXPECT_EQ(window.geometry().left(), frame.marginsRemoved(guess).left());
  EXPECT_EQ(window.geometry().top(), frame.marginsRemoved(guess).top());

  // Moved by the user afterwards, it stays where it is put.
  window.move(area.left() + 40, area.top() - 10);
  QCoreApplication::processEvents();
  EXPECT_LT(window.frameGeometry().top(), area.top());
}

}  // namespace
}  // namespace qlx::ui
