#include "monitor_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qlx::ui {

namespace {

constexpr int kSamples = 100;

QValueAxis* MakeAxis(QChart* chart, Qt::Alignment alignment, double min, double max,
                     const QColor& colour) {
  auto* axis = new QValueAxis(chart);
  axis->setRange(min, max);
  axis->setLabelFormat(QStringLiteral("%g"));
  if (colour.isValid()) {
    axis->setLinePenColor(colour);
    axis->setLabelsColor(colour);
  }
  chart->addAxis(axis, alignment);
  return axis;
}

QLineSeries* MakeSeries(QChart* chart, QValueAxis* bottom, QValueAxis* side,
                        const QColor& colour) {
  auto* series = new QLineSeries(chart);
  series->setName(QStringLiteral("pos"));
  QPen pen(colour);
  pen.setWidth(1);
  pen.setStyle(Qt::SolidLine);
  series->setPen(pen);
  chart->addSeries(series);
  series->attachAxis(bottom);
  series->attachAxis(side);
  return series;
}

QList<QPointF> Points(const std::deque<double>& samples) {
  QList<QPointF> points;
  const std::size_t shown = std::min<std::size_t>(samples.size(), kSamples);
  const int first = kSamples - static_cast<int>(shown);
  const std::size_t skip = samples.size() - shown;
  points.reserve(static_cast<qsizetype>(shown));
  for (std::size_t k = 0; k < shown; ++k) {
    points.append(QPointF(first + static_cast<int>(k), samples[skip + k]));
  }
  return points;
}

// Automatic scaling: the axis spans the values with a little room; a flat line gets a band
// around it so it is not drawn on the frame.
void Autoscale(QValueAxis* axis, const QList<QPointF>& points) {
  if (points.isEmpty()) return;
  double low = points.front().y();
  double high = low;
  for (const QPointF& p : points) {
    low = std::min(low, p.y());
    high = std::max(high, p.y());
  }
  const double span = high - low;
  const double room = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.05);
  axis->setRange(low - room, high + room);
  axis->applyNiceNumbers();
}

}  // namespace

// The view is made with its chart: a view made without one makes a chart of its own, and
// setChart later only lets go of that one, it does not delete it.
MonitorChart::MonitorChart(QWidget* parent) : QChartView(new QChart, parent) {
  QChart* chart = this->chart();
  chart->legend()->hide();
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  bottom_ = MakeAxis(chart, Qt::AlignBottom, 0, kSamples, QColor());
  left_ = MakeAxis(chart, Qt::AlignLeft, 0, 10, kChannel1Colour);
  right_ = MakeAxis(chart, Qt::AlignRight, 0, 100, kChannel2Colour);
  top_ = MakeAxis(chart, Qt::AlignTop, 0, 10, QColor());
  top_->setVisible(false);
  series1_ = MakeSeries(chart, bottom_, left_, kChannel1Colour);
  series2_ = MakeSeries(chart, bottom_, right_, kChannel2Colour);
  setRenderHint(QPainter::Antialiasing);
}

void MonitorChart::refresh(const std::deque<double>& samples1, const std::deque<double>& samples2) {
  const QList<QPointF> points1 = Points(samples1);
  const QList<QPointF> points2 = Points(samples2);
  series1_->replace(points1);
  series2_->replace(points2);
  Autoscale(left_, points1);
  Autoscale(right_, points2);
}

}  // namespace qlx::ui
