// The live chart the user explores: the main window's real chart widget, offscreen, driven with
// the wheel, the mouse and its context menu's entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <deque>

#include "console/main/monitor_chart.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/window_parts.h"

namespace qlx::test {
namespace {

std::deque<double> Ramp(double start, double step) {
  std::deque<double> samples;
  for (int k = 0; k < 100; ++k) samples.push_back(start + step * k);
  return samples;
}

class ExploreChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chart_.SetHooks(environment_.Hooks());
    chart_.resize(640, 400);
    chart_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart_, static_cast<int>(kHangLimit.count())));
    chart_.Refresh(Ramp(0, 10), Ramp(5000, -1));
  }

  // The view's point at fractions of the plot area (0,0 its top left), as laid out now: the
  // labels of new ranges move its edges.
  QPoint At(double fx, double fy) {
    QApplication::processEvents();
    const QRectF plot = chart_.chart()->plotArea();
    return QPointF(plot.left() + fx * plot.width(), plot.top() + fy * plot.height()).toPoint();
  }

  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, chart_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart_.viewport(), &wheel);
  }

  void Drag(Qt::MouseButton button, QPoint from, QPoint to,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(chart_.viewport(), button, modifiers, from);
    QTest::mouseMove(chart_.viewport(), (from + to) / 2);
    QTest::mouseMove(chart_.viewport(), to);
    QTest::mouseRelease(chart_.viewport(), button, modifiers, to);
  }

  // The chart's series, axes and context menu entries, by object name.
  QLineSeries* Series(const char* name) const {
    return ChartSeries(chart_, QString::fromLatin1(name));
  }
  QValueAxis* Axis(const char* name) const { return ChartAxis(chart_, QString::fromLatin1(name)); }
  QAction* Action(const char* name) const {
    return Part<QAction>(chart_, QString::fromLatin1(name));
  }

  ConsoleEnvironment environment_;
  ui::MonitorChart chart_;
};

TEST_F(ExploreChartTest, WheelAndRubberBandZoomDragPansAndDoubleClickResets) {
  QValueAxis* bottom = Axis("bottomAxis");
  const double liveLeftMin = Axis("leftAxis")->min();
  const double liveLeftMax = Axis("leftAxis")->max();
  ASSERT_FALSE(chart_.Zoomed());

  // One notch in around the middle: a fifth less of the range, the middle stays put.
  Wheel(At(0.5, 0.5), 1);
  EXPECT_TRUE(chart_.Zoomed());
  EXPECT_NEAR(bottom->max() - bottom->min(), 100 / 1.25, 0.5);
  EXPECT_NEAR((bottom->min() + bottom->max()) / 2, 50, 1);
  const double zoomedLeftMin = Axis("leftAxis")->min();
  const double zoomedLeftMax = Axis("leftAxis")->max();
  EXPECT_GT(zoomedLeftMin, liveLeftMin);
  EXPECT_LT(zoomedLeftMax, liveLeftMax);

  // New data: the series follow, the zoomed ranges stay (no automatic scaling meanwhile).
  chart_.Refresh(Ramp(100000, 1000), Ramp(0, 1));
  EXPECT_EQ(Series("channel1")->at(99).y(), 100000 + 99 * 1000);
  EXPECT_EQ(Axis("leftAxis")->min(), zoomedLeftMin);
  EXPECT_EQ(Axis("leftAxis")->max(), zoomedLeftMax);

  // Dragging with the middle button (or Shift and the left one) moves the content along:
  // dragged to the right, earlier samples come into view.
  const double before = bottom->min();
  const double span = bottom->max() - bottom->min();
  Drag(Qt::MiddleButton, At(0.6, 0.5), At(0.8, 0.5));
  EXPECT_NEAR(bottom->min(), before - 0.2 * span, 1);
  EXPECT_NEAR(bottom->max() - bottom->min(), span, 0.01) << "panning keeps the zoom";
  const double afterMiddle = bottom->min();
  Drag(Qt::LeftButton, At(0.5, 0.5), At(0.4, 0.5), Qt::ShiftModifier);
  EXPECT_GT(bottom->min(), afterMiddle);

  // A double click is back to the live view: the written ranges and the automatic scaling.
  QTest::mouseDClick(chart_.viewport(), Qt::LeftButton, Qt::NoModifier, At(0.5, 0.5));
  EXPECT_FALSE(chart_.Zoomed());
  EXPECT_EQ(bottom->min(), 0);
  EXPECT_EQ(bottom->max(), 100);
  EXPECT_LE(Axis("leftAxis")->min(), 100000);
  EXPECT_GE(Axis("leftAxis")->max(), 100000 + 99 * 1000) << "scaled to the newest data";

  // A rectangle dragged with the left button becomes the view: here the middle half in x.
  Drag(Qt::LeftButton, At(0.25, 0.1), At(0.75, 0.9));
  EXPECT_TRUE(chart_.Zoomed());
  EXPECT_NEAR(bottom->min(), 25, 1);
  EXPECT_NEAR(bottom->max(), 75, 1);
  // A click is not a rectangle.
  Drag(Qt::LeftButton, At(0.5, 0.5), At(0.5, 0.5) + QPoint(2, 2));
  EXPECT_NEAR(bottom->min(), 25, 1);
  Action("resetAction")->trigger();
  EXPECT_EQ(bottom->max(), 100);

  // Zooming out beyond the written range works too, and resets the same way.
  Wheel(At(0.5, 0.5), -2);
  EXPECT_GT(bottom->max() - bottom->min(), 100);
  chart_.resetView();
  EXPECT_EQ(bottom->max() - bottom->min(), 100);
}

TEST_F(ExploreChartTest, PausedViewHoldsWhileDataComesAndShowsTheNewestOnResume) {
  const QPointF shown = Series("channel1")->at(99);
  Action("pauseAction")->trigger();
  EXPECT_TRUE(chart_.Paused());
  EXPECT_EQ(Action("pauseAction")->text(), QString::fromUtf8("继续"));
  chart_.Refresh(Ramp(7, 1), Ramp(8, 1));
  chart_.Refresh(Ramp(9, 1), Ramp(10, 1));
  EXPECT_EQ(Series("channel1")->at(99), shown) << "the view holds while paused";

  Action("pauseAction")->trigger();
  EXPECT_FALSE(chart_.Paused());
  EXPECT_EQ(Series("channel1")->at(99).y(), 9 + 99) << "the newest data on resume";
  EXPECT_EQ(Series("channel2")->at(0).y(), 10);

  // A double click also ends a pause.
  chart_.setPaused(true);
  chart_.Refresh(Ramp(1, 1), Ramp(1, 1));
  QTest::mouseDClick(chart_.viewport(), Qt::LeftButton, Qt::NoModifier, At(0.5, 0.5));
  EXPECT_FALSE(chart_.Paused());
  EXPECT_EQ(Series("channel1")->at(0).y(), 1);
}

TEST_F(ExploreChartTest, SavesAPngAndCopiesThePicture) {
  const std::filesystem::path png = environment_.Folder() / "chart.png";
  environment_.nextSaveFile = QString::fromStdString(png.string());
  Action("savePngAction")->trigger();
  EXPECT_EQ(environment_.filters.value(0), QString::fromUtf8("PNG图片(*.png)"));
  QImage saved;
  ASSERT_TRUE(saved.load(QString::fromStdString(png.string()), "PNG"));
  EXPECT_EQ(saved.size(), chart_.grab().size());
  EXPECT_TRUE(environment_.messages.isEmpty()) << environment_.messages.join("\n").toStdString();

  // Cancelled: nothing written, nothing said.
  Action("savePngAction")->trigger();
  EXPECT_TRUE(environment_.messages.isEmpty());

  // A folder that is not there: a message with the reason.
  environment_.nextSaveFile =
      QString::fromStdString((environment_.Folder() / "no" / "c.png").string());
  Action("savePngAction")->trigger();
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_TRUE(environment_.messages[0].startsWith(QString::fromUtf8("保存图片失败：")))
      << environment_.messages[0].toStdString();

  QApplication::clipboard()->clear();
  Action("copyAction")->trigger();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), chart_.grab().size());
}

}  // namespace
}  // namespace qlx::test
