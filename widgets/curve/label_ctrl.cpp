/*
 * A QLabel with its own fill colour, painted under the frame and text. The text colour goes into
 * the palette's WindowText role, which is what QLabel draws text with.
 */
#include "label_ctrl.h"

#include <QApplication>
#include <QPainter>

CLabel::CLabel(QWidget* parent)
    : QLabel(parent),
      background_(palette().color(QPalette::Button)),
      text_(palette().color(QPalette::WindowText)) {
  setFont(QApplication::font());
}

CLabel& CLabel::SetBkColor(const QColor& colour) {
  background_ = colour;
  update();
  return *this;
}

CLabel& CLabel::SetTextColor(const QColor& colour) {
  text_ = colour;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colour);
  setPalette(colours);
  return *this;
}

void CLabel::paintEvent(QPaintEvent* event) {
  {
    // The scope ends this painter before the base class opens its own painter on the same widget.
    QPainter painter(this);
    painter.fillRect(rect(), background_);
  }
  // The frame and the text go on top of our own background.
  QLabel::paintEvent(event);
}
