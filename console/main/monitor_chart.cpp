#include "console/main/monitor_chart.h"

#include <QAction>
#include <QChart>
#include <QFont>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/ui/nice_range.h"

namespace qlx::ui {

namespace {

constexpr int kSamples = 100;

QValueAxis* MakeAxis(QChart* chart, const QString& name, Qt::Alignment alignment, double min,
                     double max, const QColor& colour) {
  auto* axis = new QValueAxis(chart);
  axis->setObjectName(name);
  axis->setRange(min, max);
  axis->setLabelFormat(QStringLiteral("%g"));
  if (colour.isValid()) {
    axis->setLinePenColor(colour);
    axis->setLabelsColor(colour);
  }
  chart->addAxis(axis, alignment);
  return axis;
}

QLineSeries* MakeSeries(QChart* chart, const QString& name, QValueAxis* bottom, QValueAxis* side,
                        const QColor& colour) {
  auto* series = new QLineSeries(chart);
  series->setObjectName(name);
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
  SetNiceRange(*axis, low - room, high + room);
}

}  // namespace

// The view is made with its chart: a view made without one makes a chart of its own, and
// setChart later only lets go of that one, it does not delete it.
MonitorChart::MonitorChart(QWidget* parent) : ExploreChartView(new QChart, parent) {
  QChart* chart = this->chart();
  chart->legend()->hide();
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  bottom_ = MakeAxis(chart, QStringLiteral("bottomAxis"), Qt::AlignBottom, 0, kSamples, QColor());
  left_ = MakeAxis(chart, QStringLiteral("leftAxis"), Qt::AlignLeft, 0, 10, kChannel1Colour);
  right_ = MakeAxis(chart, QStringLiteral("rightAxis"), Qt::AlignRight, 0, 100, kChannel2Colour);
  top_ = MakeAxis(chart, QStringLiteral("topAxis"), Qt::AlignTop, 0, 10, QColor());
  top_->setVisible(false);
  series1_ = MakeSeries(chart, QStringLiteral("channel1"), bottom_, left_, kChannel1Colour);
  series2_ = MakeSeries(chart, QStringLiteral("channel2"), bottom_, right_, kChannel2Colour);
  note_ = new QGraphicsSimpleTextItem(chart);
  QFont noteFont = note_->font();
  noteFont.setPointSizeF(noteFont.pointSizeF() * 1.5);
  noteFont.setBold(true);
  note_->setFont(noteFont);
  note_->setBrush(QColor(110, 110, 110));
  note_->setZValue(10);
  note_->hide();
  connect(chart, &QChart::plotAreaChanged, this, &MonitorChart::PlaceNote);
  setRenderHint(QPainter::Antialiasing);
  connect(this, &ExploreChartView::liveViewRestored, this, &MonitorChart::Draw);

  sharedAction_ = new QAction(tr("共用纵轴"), this);
  sharedAction_->setObjectName(QStringLiteral("sharedAxisAction"));
  sharedAction_->setCheckable(true);
  connect(sharedAction_, &QAction::toggled, this, &MonitorChart::SetSharedAxis);
  AddContextAction(sharedAction_);
}

void MonitorChart::SetSharedAxis(bool shared) {
  if (shared == shared_) return;
  shared_ = shared;
  {
    const QSignalBlocker quiet(sharedAction_);
    sharedAction_->setChecked(shared);
  }
  series2_->detachAxis(shared ? right_ : left_);
  series2_->attachAxis(shared ? left_ : right_);
  right_->setVisible(!shared);
  // The shared axis belongs to neither channel's colour.
  const QColor leftColour = shared ? QColor(Qt::black) : kChannel1Colour;
  left_->setLinePenColor(leftColour);
  left_->setLabelsColor(leftColour);
  // A zoom was made on the other axes: back to the live view; otherwise what the chart shows
  // (live or paused) is scaled anew.
  if (Zoomed()) {
    resetView();
  } else {
    Rescale();
  }
  emit sharedAxisChanged(shared);
}

void MonitorChart::SetStale(bool stale, const QString& note) {
  stale_ = stale;
  // Pale versions of the channel colours: still told apart, plainly not live.
  auto pale = [stale](const QColor& colour) {
    if (!stale) return colour;
    const QColor grey(200, 200, 200);
    return QColor((colour.red() + 2 * grey.red()) / 3, (colour.green() + 2 * grey.green()) / 3,
                  (colour.blue() + 2 * grey.blue()) / 3);
  };
  for (auto [series, colour] :
       {std::pair{series1_, kChannel1Colour}, {series2_, kChannel2Colour}}) {
    QPen pen = series->pen();
    pen.setColor(pale(colour));
    series->setPen(pen);
  }
  note_->setText(stale ? note : QString());
  note_->setVisible(stale && !note.isEmpty());
  PlaceNote();
}

void MonitorChart::PlaceNote() {
  // Centred near the top of the plot, clear of the axes' labels.
  const QRectF area = chart()->plotArea();
  const QRectF box = note_->boundingRect();
  note_->setPos(area.center().x() - box.width() / 2, area.top() + box.height() / 2);
}

QString MonitorChart::Note() const { return note_->isVisible() ? note_->text() : QString(); }

void MonitorChart::Refresh(const std::deque<double>& samples1, const std::deque<double>& samples2) {
  latest1_ = Points(samples1);
  latest2_ = Points(samples2);
  if (!Paused()) Draw();
}

void MonitorChart::Draw() {
  series1_->replace(latest1_);
  series2_->replace(latest2_);
  if (!Zoomed()) Rescale();
}

void MonitorChart::Rescale() {
  const QList<QPointF> points1 = series1_->points();
  const QList<QPointF> points2 = series2_->points();
  if (shared_) {
    Autoscale(left_, points1 + points2);
    return;
  }
  Autoscale(left_, points1);
  Autoscale(right_, points2);
}

}  // namespace qlx::ui
