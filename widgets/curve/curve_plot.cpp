/*
 * Paints the CurveModel it inherits and turns mouse moves and clicks into a cursor readout, sample
 * tooltips and selection signals. Each paint measures the tick labels, widens the left and bottom
 * margins where they would not fit, rebuilds plotRect from the client area, recomputes every
 * screen point with RecalcPoints, then draws frame, grid, labels, traces and readout in that
 * order. Mouse handlers move widget positions into client coordinates, the space of plotRect and
 * the screen points, and hit-test against the pixels of the last paint. mouse_ and toolTip_ carry
 * the pointer state between events and paints.
 */
#include "widgets/curve/curve_plot.h"

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "common/rgb_qcolor.h"
#include "widgets/curve/curve_ticks.h"
#include "widgets/curve/tick_layout.h"

namespace {

// The curves keep the pen style numbers of the original drawing code.
Qt::PenStyle ToQtPenStyle(int style) {
  // Unknown numbers, 0 included, fall back to a solid line.
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// DataToScreen leaves kOffPlot on samples outside the ranges; drawing skips them.
bool OffPlot(const qlx::CurvePoint& p) { return p == qlx::kOffPlot; }

// Draws text with its top-left corner at (x, y).
void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
  // drawText puts the baseline at the given y, so adding the ascent makes y the top edge.
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

}  // namespace

CurvePlot::CurvePlot(QWidget* parent) : QWidget(parent) {
  // Labels use this fixed 10-pixel font, not the widget's own; measuring and drawing both use
  // font_, so measured widths match the drawn text.
  font_ = QFont(QStringLiteral("Arial"));
  font_.setStyleHint(QFont::SansSerif);
  font_.setPixelSize(10);
  font_.setWeight(QFont::Normal);
  // Tracking delivers moves with no button held, which the readout and tooltips need.
  setMouseTracking(true);
  // Everything is painted on every paint, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CurvePlot::~CurvePlot() { RemoveAll(); }

QRect CurvePlot::ClientRect() const {
  // One border pixel off each side; max keeps the size at 0 for a widget under 2 pixels.
  return QRect(0, 0, std::max(0, width() - 2), std::max(0, height() - 2));
}

// Inverse of the translate(1, 1) in paintEvent: widget (1, 1) is client (0, 0).
QPoint CurvePlot::ToClient(QPoint widgetPos) const { return widgetPos - QPoint(1, 1); }

QPoint CurvePlot::FromClient(QPoint clientPos) const { return clientPos + QPoint(1, 1); }

// grab goes through paintEvent, so the image gets the border and freshly computed screen points.
QImage CurvePlot::Render() { return grab().toImage(); }

void CurvePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The one-pixel border around the client area.
  painter.setPen(QColor(100, 100, 100));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // Paint and every model pixel position work in client coordinates; the clip keeps drawing off
  // the border.
  painter.translate(1, 1);
  painter.setClipRect(ClientRect());
  Paint(painter);
}

void CurvePlot::Paint(QPainter& painter) {
  const QRect client = ClientRect();
  painter.fillRect(client, backgroundColour);

  // The client rectangle moved out by one pixel on the left and top, with an etched edge there.
  const int left = client.left() - 1;
  const int top = client.top() - 1;
  const int right = client.left() + client.width();
  const int bottom = client.top() + client.height();
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(left, top, left, bottom - 1);
  painter.drawLine(left, top, right - 1, top);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(left + 1, top + 1, left + 1, bottom - 1);
  painter.drawLine(left + 1, top + 1, right - 1, top + 1);

  // The labels are measured first: where they would not fit the written margins, the margins
  // grow, so a label never loses its start (a minus sign) or its end at the widget's edge.
  AxisTexts xs, ys;
  // Without curves nothing is measured, so the written margins apply unchanged.
  if (!curves.empty()) {
    xs = MeasureTexts(qlx::XTickTexts(displayXMin, displayXMax));
    ys = MeasureTexts(qlx::YTickTexts(yMin, yMax));
  }
  const int labelHeight = QFontMetrics(font_).height();
  const int leftRoom = LeftMarginFor(ys);
  // The bottom margin grows only when there are X labels, and depends on their height, not their
  // widths.
  const int bottomRoom =
      xs.texts.empty() ? bottomMargin
                       : qlx::BottomMarginForTickLabels(bottomMargin, labelHeight, client.height());
  // Rebuilt on every paint. E.g. client 400 x 200, margins 80, 50, 70, 40, no labels: left 79, top
  // 49, right 330, bottom 160.
  plotRect = {left + leftRoom, top + topMargin, right - rightMargin, bottom - bottomRoom};

  PaintFrameAndGrid(painter);
  painter.setFont(font_);
  PaintTickLabels(painter, xs, ys);
  // Screen points depend on the plotRect just set, so this must come after it and before the
  // traces are drawn or hit-tested.
  RecalcPoints();
  PaintTraces(painter);
  PaintCursorReadout(painter);
}

int CurvePlot::LabelledLeftMargin() const {
  // Measures the same texts Paint would, so it matches the next paint while ranges and font stay
  // unchanged.
  return curves.empty() ? leftMargin : LeftMarginFor(MeasureTexts(qlx::YTickTexts(yMin, yMax)));
}

int CurvePlot::LeftMarginFor(const AxisTexts& ys) const {
  // Without Y labels leftMargin applies; otherwise the widest label and the client width go to
  // LeftMarginForTickLabels.
  if (ys.widths.empty()) return leftMargin;
  const int widest = *std::max_element(ys.widths.begin(), ys.widths.end());
  return qlx::LeftMarginForTickLabels(leftMargin, widest, ClientRect().width());
}

CurvePlot::AxisTexts CurvePlot::MeasureTexts(const std::vector<std::string>& texts) const {
  const QFontMetrics metrics(font_);
  AxisTexts measured;
  for (const std::string& text : texts) {
    measured.texts.push_back(QString::fromStdString(text));
    // Widths stay index-aligned with texts and come from font_, the font the labels are drawn in.
    measured.widths.push_back(metrics.horizontalAdvance(measured.texts.back()));
  }
  return measured;
}

void CurvePlot::PaintFrameAndGrid(QPainter& painter) {
  const auto& r = plotRect;
  painter.setBrush(Qt::NoBrush);
  // A QRect from two corners includes both, so right - 1 and bottom - 1 keep the fill inside the
  // exclusive edges.
  painter.fillRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                   backgroundColour);
  painter.setPen(QPen(axisColour, 1, Qt::SolidLine));
  // A one-pixel outline covers width + 1 pixels: this puts it at left - 1 ... right.
  painter.drawRect(QRect(r.left - 1, r.top - 1, r.right - r.left + 1, r.bottom - r.top + 1));

  painter.setPen(QPen(gridColour, 1, gridPenStyle));
  for (int i = 1; i <= 9; ++i) {
    const int y = r.top + (r.bottom - r.top) * i / 10;
    painter.drawLine(r.left, y, r.right - 1, y);
  }
  for (int i = 1; i <= 9; ++i) {
    const int x = r.left + (r.right - r.left) * i / 10;
    // Vertical lines start on r.bottom, the row of the outline's lower edge.
    painter.drawLine(x, r.bottom, x, r.top + 1);
  }
}

void CurvePlot::PaintTickLabels(QPainter& painter, const AxisTexts& xs, const AxisTexts& ys) {
  // Rebuilt each paint, so PaintedTickLabels reports only the latest labels.
  tickLabels_.clear();
  const int height = QFontMetrics(font_).height();
  const QRect client = ClientRect();
  painter.setPen(axisColour);
  const auto draw = [&](const AxisTexts& axis, const std::vector<qlx::TickLabelCell>& cells) {
    for (const qlx::TickLabelCell& cell : cells) {
      // Each cell names its text by index, so the cells need not cover all eleven texts or follow
      // their order.
      const QString& text = axis.texts[static_cast<std::size_t>(cell.index)];
      DrawTextAt(painter, cell.x, cell.y, text);
      tickLabels_.push_back({text, QRect(cell.x, cell.y, cell.width, cell.height)});
    }
  };
  // X labels come first in tickLabels_, then Y labels.
  draw(xs, qlx::PlaceXTickLabels(xs.widths, height, plotRect, client.width(), client.height()));
  draw(ys, qlx::PlaceYTickLabels(ys.widths, height, plotRect, client.height()));
}

void CurvePlot::PaintTraces(QPainter& painter) {
  for (const auto& curve : curves) {
    if (!curve->visible || curve->screenPoints.empty()) continue;
    const QColor colour = qlx::ToQColor(curve->colour);
    // Dots use a 2-pixel pen whatever lineWidth is, but the marker half-size still comes from
    // lineWidth: 3 gives half 2 and 4 x 4 markers.
    const bool dots = traceStyle == TraceStyle::Dots;
    const int width = dots ? 2 : curve->lineWidth;
    const int half = (curve->lineWidth + 1) / 2;
    painter.setPen(
        QPen(colour, width, ToQtPenStyle(curve->penStyle), Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(colour);

    const auto& points = curve->screenPoints;
    // A single sample has no line, so it is drawn as a point, or as a square of side 2*half
    // centred on it.
    if (curve->xValues.size() == 1) {
      const qlx::CurvePoint p = points.front();
      if (OffPlot(p)) continue;
      if (dots)
        painter.drawPoint(p.x, p.y);
      else
        painter.drawRect(
            QRect(QPoint(p.x - half, p.y - half), QPoint(p.x + half - 1, p.y + half - 1)));
      continue;
    }

    // Each on-plot sample gets a 2 x 2 ellipse, filled by the brush set above.
    if (dots) {
      for (const auto& p : points)
        if (!OffPlot(p)) painter.drawEllipse(QRect(p.x - 1, p.y - 1, 2, 2));
      continue;
    }
    // Off-plot samples are dropped, so the polyline joins the on-plot samples on either side of a
    // gap with a straight segment.
    QPolygon line;
    line.reserve(static_cast<int>(points.size()));
    for (const auto& p : points)
      if (!OffPlot(p)) line << QPoint(p.x, p.y);
    // With only one sample on the plot, it is drawn as a point.
    if (line.size() == 1)
      painter.drawPoint(line.front());
    else
      painter.drawPolyline(line);
    // Selected curves get a filled marker on each drawn sample.
    if (curve->selected) {
      for (const QPoint& p : line)
        painter.drawEllipse(QRect(p.x() - half, p.y() - half, 2 * half, 2 * half));
    }
  }
  // Leaves no brush, so outlines drawn later are not filled.
  painter.setBrush(Qt::NoBrush);
}

void CurvePlot::PaintCursorReadout(QPainter& painter) {
  // leaveEvent clears mouse_, so the readout vanishes once the pointer leaves the widget.
  if (!mouse_) return;
  float x = 0, y = 0;
  // ScreenToData fails outside the plot area or without curves, so no readout is drawn there.
  if (!ScreenToData({mouse_->x(), mouse_->y()}, x, y)) return;
  const QString text = QString::fromStdString(qlx::CursorReadoutText(x, y));
  const QFontMetrics metrics(font_);
  painter.setPen(axisColour);
  // Right-aligned to the plot's right edge, two pixels above the line of text ending at its top.
  DrawTextAt(painter, plotRect.right - metrics.horizontalAdvance(text),
             plotRect.top - metrics.height() - 2, text);
}

// The first curve in list order that reports a hit wins, even when a later one is closer.
CurvePlot::Hit CurvePlot::HitTestCurves(QPoint clientPos) const {
  for (std::size_t i = 0; i < curves.size(); ++i) {
    int sample = -1;
    if (curves[i]->HitTest({clientPos.x(), clientPos.y()}, sample))
      return {curves[i].get(), static_cast<int>(i), sample};
  }
  return {};
}

void CurvePlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = ToClient(event->position().toPoint());
  mouse_ = pos;
  const Hit hit = HitTestCurves(pos);
  // Tooltips appear only on a sample of a selected curve; anywhere else a tooltip still showing is
  // hidden once.
  if (hit.curve && hit.sample >= 0 && hit.curve->selected) {
    const auto s = static_cast<std::size_t>(hit.sample);
    toolTip_ = QString::fromStdString(qlx::SampleTipText(
        hit.curve->name, hit.sample, hit.curve->xValues[s], hit.curve->yValues[s]));
    QToolTip::showText(event->globalPosition().toPoint(), toolTip_, this);
  } else if (!toolTip_.isEmpty()) {
    toolTip_.clear();
    QToolTip::hideText();
  }
  update();  // the cursor readout follows the mouse
  QWidget::mouseMoveEvent(event);
}

void CurvePlot::leaveEvent(QEvent* event) {
  mouse_.reset();
  update();
  QWidget::leaveEvent(event);
}

// Only the left button changes selection; other buttons go straight to QWidget.
void CurvePlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (!toolTip_.isEmpty()) {
    toolTip_.clear();
    QToolTip::hideText();
  }
  const QPoint pos = ToClient(event->position().toPoint());
  const Hit hit = HitTestCurves(pos);

  float x = 0.0f, y = 0.0f;
  // x and y take the clicked sample's values, or the data point under a click on a segment; they
  // stay 0 when no curve is hit or ScreenToData fails.
  if (hit.curve && hit.sample >= 0) {
    x = hit.curve->xValues[static_cast<std::size_t>(hit.sample)];
    y = hit.curve->yValues[static_cast<std::size_t>(hit.sample)];
  } else if (hit.curve) {
    float dx = 0.0f, dy = 0.0f;
    if (ScreenToData({pos.x(), pos.y()}, dx, dy)) {
      x = dx;
      y = dy;
    }
  }

  // Shift or Ctrl toggles only the hit curve and keeps the others; such a click on empty space
  // changes nothing and emits nothing.
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
    if (hit.curve) {
      hit.curve->selected = !hit.curve->selected;
      if (hit.curve->selected)
        emit curveSelected(hit.curve, hit.position, x, y);
      else
        emit curveDeselected(hit.curve, hit.position, x, y);
    }
  } else {
    // A plain click clears every selection first, so at most the hit curve stays selected.
    for (const auto& curve : curves) curve->selected = false;
    if (hit.curve) {
      hit.curve->selected = true;
      emit curveSelected(hit.curve, hit.position, x, y);
    } else {
      emit selectionCleared();
    }
  }
  // Repaints so selection markers follow the new state.
  update();
  QWidget::mousePressEvent(event);
}
