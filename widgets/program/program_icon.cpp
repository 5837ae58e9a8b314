/*
 * Paints each program's icon onto a transparent, antialiased square pixmap. Every coordinate and
 * pen width scales with the size, and ProgramIcon gathers four sizes into one QIcon.
 */
#include "widgets/program/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace qlx::ui {

namespace {

// A drive's set-point curve on a dark face: what the console is about.
void DrawQlxIcon(QPainter& painter, int size) {
  const double s = size;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(30, 60, 110));
  painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

  QPainterPath curve;
  // 41 points cover 12% to 88% of the width with one full sine period of amplitude 0.28 s around
  // the middle; at size 32 x runs from 3.84 to 28.16.
  for (int i = 0; i <= 40; ++i) {
    const double x = s * (0.12 + 0.76 * i / 40.0);
    const double y = s * (0.5 - 0.28 * std::sin(i / 40.0 * 2 * M_PI));
    if (i == 0)
      curve.moveTo(x, y);
    else
      curve.lineTo(x, y);
  }
  painter.setBrush(Qt::NoBrush);
  // A one-pixel floor keeps lines visible at 16 pixels, where s/14 is about 1.14 and s/20 is 0.8,
  // raised to 1.
  painter.setPen(QPen(QColor(255, 0, 0), std::max(1.0, s / 14)));
  painter.drawPath(curve);
  painter.setPen(QPen(QColor(0, 200, 0), std::max(1.0, s / 20)));
  painter.drawLine(QPointF(s * 0.12, s * 0.82), QPointF(s * 0.88, s * 0.82));
}

// A sine on a sheet of paper: the editor draws trajectories.
void DrawPlotwickIcon(QPainter& painter, int size) {
  // The frame pen and the inset are both a sixteenth of the size, 2 pixels at 32.
  const qreal edge = size / 16.0;
  painter.setPen(QPen(QColor(0, 0, 0), edge));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(edge, edge, size - 2 * edge, size - 2 * edge));

  QPainterPath path;
  const qreal left = 2 * edge, right = size - 2 * edge, mid = size / 2.0, amp = size * 0.3;
  for (int i = 0; i <= 48; ++i) {
    const qreal t = i / 48.0;
    const QPointF p(left + t * (right - left), mid - amp * std::sin(2 * M_PI * t));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  painter.setPen(QPen(QColor(0, 0, 255), edge * 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace

QPixmap DrawProgramIcon(Program program, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (program == Program::Qlx) {
    DrawQlxIcon(painter, size);
  } else {
    DrawPlotwickIcon(painter, size);
  }
  return pixmap;
}

QIcon ProgramIcon(Program program) {
  QIcon icon;
  // Several pre-rendered sizes let QIcon pick the closest one rather than scale a single image.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawProgramIcon(program, size));
  return icon;
}

}  // namespace qlx::ui
