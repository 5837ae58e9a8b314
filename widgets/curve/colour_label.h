// A static text that paints itself in its own colours and font instead of the window's: the
// console uses it for the colour swatches of the axis network window.
#pragma once

#include <QColor>
#include <QLabel>

class ColourLabel : public QLabel {
  Q_OBJECT

 public:
  // Starts with the button-face background and the window-text colour of the palette, and the
  // application's default font, so an unset label looks like any other static text.
  explicit ColourLabel(QWidget* parent = nullptr);

  ColourLabel& SetBkColor(const QColor& colour);
  ColourLabel& SetTextColor(const QColor& colour);
  QColor BkColor() const { return background_; }
  QColor TextColor() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor background_;
  QColor text_;
};
