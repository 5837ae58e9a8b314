/*
 * Paints the program icon at a given size: a white square with a black frame and one blue period
 * of a sine across it. PlotwickIcon collects the paintings at 16, 32, 48 and 64 pixels into one
 * QIcon.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

QPixmap PaintPlotwickIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The frame pen and inset scale with size: 32 pixels give a 2-pixel edge.
  const qreal edge = size / 16.0;
  painter.setPen(QPen(QColor(0, 0, 0), edge));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(edge, edge, size - 2 * edge, size - 2 * edge));

  QPainterPath path;
  // At size 32 the curve runs from x = 4 to 28 around y = 16 with amplitude 9.6.
  const qreal left = 2 * edge, right = size - 2 * edge, mid = size / 2.0, amp = size * 0.3;
  for (int i = 0; i <= 48; ++i) {
    const qreal t = i / 48.0;
    // Qt's y grows downward, so subtracting the sine makes the first half of the wave rise.
    const QPointF p(left + t * (right - left), mid - amp * std::sin(2 * M_PI * t));
    if (i == 0) path.moveTo(p); else path.lineTo(p);
  }
  painter.setPen(QPen(QColor(0, 0, 255), edge * 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  return pixmap;
}

QIcon PlotwickIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(PaintPlotwickIcon(size));
  return icon;
}
