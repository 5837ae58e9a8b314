/*
 * Paints the program icon with QPainter onto a transparent pixmap: a dark blue rounded square, one
 * red sine period across it and a green base line, with stroke widths scaled to the size.
 * QlxProgramIcon gathers the pixmaps at 16, 32, 48 and 64 pixels into one QIcon.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace qlx::ui {

// A drive's set-point curve on a dark face: what the console is about.
QPixmap DrawQlxProgramIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 60, 110));
  painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

  QPainterPath curve;
  for (int i = 0; i <= 40; ++i) {
    const double x = s * (0.12 + 0.76 * i / 40.0);
    const double y = s * (0.5 - 0.28 * std::sin(i / 40.0 * 2 * M_PI));
    if (i == 0) curve.moveTo(x, y); else curve.lineTo(x, y);
  }
  painter.setBrush(Qt::NoBrush);
  // At 16 pixels s / 14 is about 1.14; the floor of 1.0 takes over only below 14 pixels.
  painter.setPen(QPen(QColor(255, 0, 0), std::max(1.0, s / 14)));
  painter.drawPath(curve);
  painter.setPen(QPen(QColor(0, 200, 0), std::max(1.0, s / 20)));
  painter.drawLine(QPointF(s * 0.12, s * 0.82), QPointF(s * 0.88, s * 0.82));
  return pixmap;
}

QIcon QlxProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawQlxProgramIcon(size));
  return icon;
}

}  // namespace qlx::ui
