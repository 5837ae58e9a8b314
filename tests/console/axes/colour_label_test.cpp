/*
 * Checks that a colour label paints like a plain label (button-palette background, window-text
 * colour, application font) until it is given colours, then paints the last background it was
 * given and draws its text in its text colour.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "widgets/curve/colour_label.h"

namespace {

// Renders the label off screen and samples its middle pixel; with no text set, that pixel shows
// only the background.
QColor CentrePixel(ColourLabel& label) {
  const QImage image = label.grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(Label, PaintsLikeAPlainStaticUntilGivenAColourThenTheLastColour) {
  ColourLabel label;
  label.resize(30, 20);
  EXPECT_EQ(CentrePixel(label), label.palette().color(QPalette::Button));
  EXPECT_EQ(label.TextColor(), label.palette().color(QPalette::WindowText));
  EXPECT_EQ(label.font(), QApplication::font());

  // The setters return the label, so they chain; the second background replaces the first.
  label.SetBkColor(QColor(10, 200, 30)).SetBkColor(QColor(61, 75, 103));
  EXPECT_EQ(label.BkColor(), QColor(61, 75, 103));
  EXPECT_EQ(CentrePixel(label), QColor(61, 75, 103));
}

TEST(Label, DrawsItsTextInItsTextColour) {
  ColourLabel label;
  // Solid block glyphs leave some pixels fully covered, so at least one should match the text
  // colour exactly rather than as a blend with the background.
  label.setText(QStringLiteral("█████"));
  label.resize(120, 40);
  label.SetBkColor(Qt::white).SetTextColor(QColor(200, 0, 0));
  const QImage image = label.grab().toImage();
  bool red = false;
  for (int y = 0; y < image.height() && !red; ++y) {
    for (int x = 0; x < image.width() && !red; ++x)
      red = image.pixelColor(x, y) == QColor(200, 0, 0);
  }
  EXPECT_TRUE(red);
}

}  // namespace
