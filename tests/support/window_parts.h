#pragma once
// The axis windows' widgets as tests and benchmarks reach them: by object name, as a user's
// tools would (see window_part.h).
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTableWidget>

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

}  // namespace qlx::test
