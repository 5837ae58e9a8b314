#include <gtest/gtest.h>

#include <QChart>
#include <QSignalSpy>
#include <QValueAxis>

#include "console/ui/nice_range.h"

namespace qlx::ui {
namespace {

// The range an axis in a chart gets is the one applyNiceNumbers gives it, and a rescale that
// changes nothing leaves the axis untouched, so the chart is not laid out again.
TEST(SetNiceRange, RoundsAsTheAxisWouldAndTouchesItOnlyOnAChange) {
  struct Case {
    double low, high;
  };
  QChart chart;
  auto* axis = new QValueAxis;
  chart.addAxis(axis, Qt::AlignLeft);
  for (const Case c : {Case{-3.2, 97.5}, Case{-3.1, 97.4}, Case{1000, 1001}, Case{-250000, 12},
                       Case{0.001, 0.002}}) {
    SCOPED_TRACE(c.low);
    QValueAxis reference;
    reference.setTickCount(axis->tickCount());
    reference.setRange(c.low, c.high);
    reference.applyNiceNumbers();

    SetNiceRange(*axis, c.low, c.high);
    EXPECT_EQ(axis->min(), reference.min());
    EXPECT_EQ(axis->max(), reference.max());
    EXPECT_EQ(axis->tickCount(), reference.tickCount());

    QSignalSpy ranges(axis, &QValueAxis::rangeChanged);
    QSignalSpy ticks(axis, &QValueAxis::tickCountChanged);
    SetNiceRange(*axis, c.low, c.high);
    EXPECT_EQ(ranges.count(), 0);
    EXPECT_EQ(ticks.count(), 0);
  }
}

}  // namespace
}  // namespace qlx::ui
