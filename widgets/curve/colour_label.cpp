/*
 * Paints a QLabel over a background colour of its own: paintEvent fills the whole rectangle first,
 * then lets QLabel draw the frame and text on top. Both setters return the label, so calls can be
 * chained.
 */
#include "widgets/curve/colour_label.h"

#include <QApplication>
#include <QPainter>

ColourLabel::ColourLabel(QWidget* parent)
    : QLabel(parent),
      background_(palette().color(QPalette::Button)),
      text_(palette().color(QPalette::WindowText)) {
  setFont(QApplication::font());
}

ColourLabel& ColourLabel::SetBkColor(const QColor& colour) {
  background_ = colour;
  update();
  return *this;
}

ColourLabel& ColourLabel::SetTextColor(const QColor& colour) {
  text_ = colour;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colour);
  // The text colour reaches QLabel's own drawing only through the palette's WindowText role.
  setPalette(colours);
  return *this;
}

void ColourLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
  }
  // The frame and the text go on top of our own background.
  QLabel::paintEvent(event);
}
