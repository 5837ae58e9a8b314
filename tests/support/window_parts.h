#pragma once
// The console windows' widgets and chart items as tests and benchmarks reach them: by object
// name, as a user's tools would (see window_part.h).
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <QValueAxis>
#include <QWindow>

#include <stdexcept>
#include <string>

#include "console/ui/explore_chart_view.h"
#include "tests/support/window_part.h"
#include "widgets/curve/colour_label.h"
#include "widgets/curve/curve_plot.h"

namespace qlx::test {

inline QString AxisPart(const char* prefix, int axis) {
  return QString::fromLatin1(prefix) + QString::number(axis);
}

template <typename Window>
QCheckBox* AxisCheck(const Window& w, int axis) {
  return Part<QCheckBox>(w, AxisPart("axisCheck", axis));
}
template <typename Window>
ColourLabel* AxisSwatch(const Window& w, int axis) {
  return Part<ColourLabel>(w, AxisPart("axisSwatch", axis));
}
template <typename Window>
QPushButton* AxisFileButton(const Window& w, int axis) {
  return Part<QPushButton>(w, AxisPart("axisFile", axis));
}
template <typename Window>
QTableWidget* ValueGrid(const Window& w) {
  return Part<QTableWidget>(w, QStringLiteral("values"));
}
template <typename Window>
ui::ExploreChartView* PositionView(const Window& w) {
  return Part<ui::ExploreChartView>(w, QStringLiteral("positions"));
}
template <typename Window>
QLabel* RecordingLabel(const Window& w) {
  return Part<QLabel>(w, QStringLiteral("recordingLabel"));
}
template <typename Window>
QPushButton* StreamButton(const Window& w) {
  return Part<QPushButton>(w, QStringLiteral("stream"));
}
template <typename Window>
QPushButton* RunButton(const Window& w) {
  return Part<QPushButton>(w, QStringLiteral("run"));
}
template <typename Window>
CurvePlot* PathPlot(const Window& w) {
  return Part<CurvePlot>(w, QStringLiteral("path"));
}

// Parts that are no widgets of the window: a chart's series and axes, and a window embedded in
// a container widget. Each is found by object name through Qt's own lists.
template <typename Item, typename Items>
Item* Named(const Items& items, const QString& name, const char* what) {
  for (QObject* item : items) {
    if (item->objectName() != name) continue;
    if (auto* found = qobject_cast<Item*>(item)) return found;
  }
  throw std::runtime_error(std::string("no ") + what + " named '" + name.toStdString() + "'");
}
inline QLineSeries* ChartSeries(const QChartView& view, const QString& name) {
  return Named<QLineSeries>(view.chart()->series(), name, "chart series");
}
inline QValueAxis* ChartAxis(const QChartView& view, const QString& name) {
  return Named<QValueAxis>(view.chart()->axes(), name, "chart axis");
}
// The axis network window's chart: axis k's line and the position scale they share.
template <typename Window>
QLineSeries* AxisSeries(const Window& w, int axis) {
  return ChartSeries(*PositionView(w), AxisPart("axisSeries", axis));
}
template <typename Window>
QValueAxis* PositionAxis(const Window& w) {
  return ChartAxis(*PositionView(w), QStringLiteral("positionAxis"));
}
// An embedded window hangs under the native window of the shown top-level widget.
template <typename Embedded>
Embedded* EmbeddedWindow(const QWidget& window, const QString& name) {
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) {
    throw std::runtime_error("no window named '" + name.toStdString() +
                             "': the window is not shown");
  }
  return Part<Embedded>(*handle, name);
}

}  // namespace qlx::test
