/*
 * Widget tests for CurvePlot. Each test builds a Plot with fixed margins, fills it with samples
 * and renders it to an image. It then checks pixels, the tick labels the widget reports as
 * painted, and the selection signals emitted when synthetic mouse events are sent. Plot records
 * every curveSelected, curveDeselected and selectionCleared emission as a Note, so a test reads
 * the order and content of notifications from notes after each Click. Tests work in client
 * coordinates and use FromClient to turn them into widget coordinates before sampling the image or
 * sending events. As CurvePlot is a widget, a QApplication must exist before any Plot is made.
 */
#include "widgets/curve/curve_plot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <string>
#include <vector>

namespace {

// A plot with the editor's margins whose client area is 400 x 200, so the plot rectangle is
// (49, 4, 395, 180).
// What the plot told its owner about one click.
struct Note {
  // Which signal arrived. Curve, index, x and y come from the signal's arguments and stay at their
  // defaults for Cleared, which carries none.
  enum class Kind { Selected, Deselected, Cleared };
  Kind kind = Kind::Cleared;
  qlx::Curve* curve = nullptr;
  int index = -1;
  float x = 0.0f;
  float y = 0.0f;
};

struct Plot {
  CurvePlot widget;
  std::vector<Note> notes;

  // The margins give a right edge at 400 - 5 = 395 and a bottom at 200 - 20 = 180.
  Plot() {
    widget.leftMargin = 50;
    widget.topMargin = 5;
    widget.rightMargin = 5;
    widget.bottomMargin = 20;
    widget.resize(402, 202);
    // The lambdas capture this and are tied to the widget, a member of Plot, so they cannot
    // outlive the notes they append to.
    QObject::connect(&widget, &CurvePlot::curveSelected,
                     [this](qlx::Curve* curve, int index, float x, float y) {
                       notes.push_back({Note::Kind::Selected, curve, index, x, y});
                     });
    QObject::connect(&widget, &CurvePlot::curveDeselected,
                     [this](qlx::Curve* curve, int index, float x, float y) {
                       notes.push_back({Note::Kind::Deselected, curve, index, x, y});
                     });
    QObject::connect(&widget, &CurvePlot::selectionCleared,
                     [this] { notes.push_back({Note::Kind::Cleared}); });
  }

  // Unlike FillFromZero, Fill overwrites yMin and yMax after the samples, so the Y range is
  // exactly the one given, with no margin. For x 0..10 and y 0..1 this matches the model tests'
  // mapping and puts (5, 0.5) at (222, 92).
  void Fill(const std::vector<std::pair<float, float>>& samples, float yMin, float yMax) {
    widget.RemoveAll();
    widget.ResetRangesToZero();
    widget.AddCurve("pos");
    for (auto [x, y] : samples) widget.AddData("pos", x, y);
    widget.yMin = yMin;
    widget.yMax = yMax;
  }

  QImage Paint() { return widget.Render(); }

  // Colour at a client pixel.
  QColor At(const QImage& image, int x, int y) {
    // The rendered image is in widget coordinates, so the client point is shifted first.
    const QPoint p = widget.FromClient({x, y});
    return image.pixelColor(p);
  }

  void Send(QEvent::Type type, QPoint client, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF local = widget.FromClient(client);
    // A move carries no button. Press and release carry the left button, both as the event's
    // button and in its buttons state.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget.mapToGlobal(local), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, modifiers);
    // sendEvent delivers at once, so any notes are recorded before Send returns.
    QApplication::sendEvent(&widget, &event);
  }
  void Click(QPoint client, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, client, modifiers);
    Send(QEvent::MouseButtonRelease, client, modifiers);
  }
  void Hover(QPoint client) { Send(QEvent::MouseMove, client); }
};

// Loose colour classes that tolerate antialiased pixels: dark for the frame and label text, blue
// for the default curve colour (0, 0, 255).
bool IsDark(QColor c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; }
bool IsBlue(QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

// Both ends are included, since QRect's right() and bottom() are its last column and row.
int Count(const QImage& image, QRect area, bool (*test)(QColor)) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(image.pixelColor(x, y))) ++n;
  return n;
}

// Fills the plot as its owners do: ranges from zero, grown by every sample.
void FillFromZero(CurvePlot& widget, const std::vector<std::pair<float, float>>& samples) {
  widget.RemoveAll();
  widget.ResetRangesToZero();
  widget.AddCurve("pos");
  for (auto [x, y] : samples) widget.AddData("pos", x, y);
}

// The label's text drawn alone, in the widget's font and colours, into an image of its cell.
QImage DrawnAlone(const CurvePlot& widget, const CurvePlot::TickLabel& label) {
  // The baseline sits at the font's ascent, so the text's top-left lies at the cell's top-left,
  // where a painted label is expected to start.
  QImage image(label.cell.size(), QImage::Format_RGB32);
  image.fill(widget.backgroundColour);
  QPainter painter(&image);
  painter.setFont(widget.LabelFont());
  painter.setPen(widget.axisColour);
  painter.drawText(QPoint(0, painter.fontMetrics().ascent()), label.text);
  return image;
}

// Every painted label lies inside the client area, and its cell on screen holds exactly its
// own text drawn alone: nothing of it is cut, and nothing else (another label, the frame)
// lies over it.
void ExpectLabelsWhole(const CurvePlot& widget, const QImage& image, const std::string& where) {
  const QRect client = widget.ClientRect();
  for (const CurvePlot::TickLabel& label : widget.PaintedTickLabels()) {
    const std::string what = where + " label " + label.text.toStdString();
    EXPECT_TRUE(client.contains(label.cell)) << what;
    // A cell outside the client would read pixels beyond the image, so the comparison is skipped
    // once the failure is recorded.
    if (!client.contains(label.cell)) continue;
    const QImage alone = DrawnAlone(widget, label);
    // The cell is in client coordinates. origin moves it into the image's widget coordinates.
    const QPoint origin = widget.FromClient(label.cell.topLeft());
    int differing = 0;
    for (int y = 0; y < alone.height(); ++y)
      for (int x = 0; x < alone.width(); ++x)
        if (image.pixelColor(origin + QPoint(x, y)) != alone.pixelColor(x, y)) ++differing;
    // Any differing pixel means the label was cut or something was painted over it.
    EXPECT_EQ(differing, 0) << what;
  }
}

// Looks the text up among the labels of the last paint and returns nullptr when none shows it.
const CurvePlot::TickLabel* FindLabel(const CurvePlot& widget, const QString& text) {
  for (const CurvePlot::TickLabel& label : widget.PaintedTickLabels())
    if (label.text == text) return &label;
  return nullptr;
}

// The editor's initial formula over 100 samples: positions from -30000 to 30000.
const std::vector<std::pair<float, float>> kWideSamples{
    {0, 0}, {2500, 30000}, {7500, -30000}, {9990, -6}};

TEST(CurvePlot, NegativeYLabelsKeepTheirSign) {
  Plot plot;
  // FillFromZero keeps the Y margin: 30000 has five digits, so the margin is 1000 and the range is
  // -31000..31000. Y labels add a half before cutting, so -31000 reads -30999.99, and the fourth
  // line, -31000 + 3 * 6200 = -12400, reads -12399.99.
  FillFromZero(plot.widget, kWideSamples);
  const QImage image = plot.Paint();
  for (const char* text : {"-12399.99", "-30999.99", "31000.00"}) {
    const CurvePlot::TickLabel* label = FindLabel(plot.widget, QString::fromLatin1(text));
    ASSERT_NE(label, nullptr) << text;
    EXPECT_LE(label->cell.right(), plot.widget.plotRect.left - 3) << text;  // left of the frame
  }
  int yLabels = 0;
  // Y labels are the cells that end left of the plot.
  for (const CurvePlot::TickLabel& label : plot.widget.PaintedTickLabels())
    if (label.cell.right() < plot.widget.plotRect.left) ++yLabels;
  EXPECT_EQ(yLabels, 11);  // room for all of them
  ExpectLabelsWhole(plot.widget, image, "400 x 200");
  // The margin grew just enough; the other edges stay where the owner put them.
  EXPECT_GT(plot.widget.plotRect.left, 49);
  EXPECT_EQ(plot.widget.plotRect.top, 4);
  EXPECT_EQ(plot.widget.plotRect.right, 395);
  EXPECT_EQ(plot.widget.plotRect.bottom, 180);
}

TEST(CurvePlot, LastXLabelEndsInsideTheWidget) {
  Plot plot;
  FillFromZero(plot.widget, kWideSamples);
  const QImage image = plot.Paint();
  // The X range is 0..9990 from the samples, without a margin, so the last grid line carries
  // 9990.0 at the plot's right edge.
  const CurvePlot::TickLabel* last = FindLabel(plot.widget, QStringLiteral("9990.0"));
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->cell.right(), plot.widget.ClientRect().right());
  ExpectLabelsWhole(plot.widget, image, "400 x 200");
}

TEST(CurvePlot, LabelsStayWholeAndApartAtSmallSizes) {
  const QSize sizes[] = {{80, 40},  {120, 62}, {160, 80},  {200, 100},
                         {260, 62}, {402, 62}, {120, 300}, {660, 64}};
  for (const QSize size : sizes) {
    Plot plot;
    // Each size gets a fresh Plot, and resize replaces the constructor's 402 x 202, so these are
    // sizes of the whole widget.
    plot.widget.resize(size);
    FillFromZero(plot.widget, kWideSamples);
    const QImage image = plot.Paint();
    const std::string where = std::to_string(size.width()) + " x " + std::to_string(size.height());
    ExpectLabelsWhole(plot.widget, image, where);
    const auto& labels = plot.widget.PaintedTickLabels();
    // Every pair of painted cells is checked: thinning must keep labels apart, not only keep each
    // one whole.
    for (std::size_t a = 0; a < labels.size(); ++a)
      for (std::size_t b = a + 1; b < labels.size(); ++b)
        EXPECT_FALSE(labels[a].cell.intersects(labels[b].cell))
            << where << ": " << labels[a].text.toStdString() << " meets "
            << labels[b].text.toStdString();
    // Below 120 x 60 even the end labels may be dropped, so only larger sizes check them.
    if (size.width() >= 120 && size.height() >= 60) {
      // Small, but both ends of each axis are still labelled.
      for (const char* text : {"0.0", "9990.0", "-30999.99", "31000.00"})
        EXPECT_NE(FindLabel(plot.widget, QString::fromLatin1(text)), nullptr)
            << where << ": " << text;
    }
  }
}

TEST(CurvePlot, MapsSamplesIntoThePlotRectangle) {
  Plot plot;
  plot.Fill({{0, 0}, {5, 0.5f}, {10, 1}}, 0, 1);
  const QImage image = plot.Paint();
  // plotRect is unchanged, which shows that the labels for 0..1 fit the written 50-pixel margin
  // and nothing grew.
  EXPECT_EQ(plot.widget.plotRect.left, 49);
  EXPECT_EQ(plot.widget.plotRect.top, 4);
  EXPECT_EQ(plot.widget.plotRect.right, 395);
  EXPECT_EQ(plot.widget.plotRect.bottom, 180);
  const auto& points = plot.widget.curves[0]->screenPoints;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1], (qlx::CurvePoint{222, 92}));
  EXPECT_EQ(points[0], (qlx::CurvePoint{49, 180}));
  EXPECT_EQ(points[2], (qlx::CurvePoint{395, 4}));
  // (222, 92) is sample 1 itself. The segment from (49, 180) to (222, 92) passes y ≈ 136 at x =
  // 135, inside the 3 x 3 box.
  EXPECT_TRUE(IsBlue(plot.At(image, 222, 92)));
  EXPECT_GT(Count(image, QRect(plot.widget.FromClient({135, 135}), QSize(3, 3)), IsBlue),
            0);  // on the line
  // The frame sits one pixel outside the plot rectangle.
  EXPECT_TRUE(IsDark(plot.At(image, 48, 100)));
  EXPECT_TRUE(IsDark(plot.At(image, 200, 3)));
  // The frame lies on 180 and 395 themselves, as plotRect's bottom and right are exclusive like in
  // ScreenToData; 396 is already background.
  EXPECT_TRUE(IsDark(plot.At(image, 200, 180)));
  EXPECT_TRUE(IsDark(plot.At(image, 395, 100)));
  EXPECT_FALSE(IsDark(plot.At(image, 396, 100)));
  // Labels under and left of the plot.
  EXPECT_GT(Count(image, QRect(plot.widget.FromClient({40, 182}), QSize(360, 18)), IsDark), 20);
  EXPECT_GT(Count(image, QRect(plot.widget.FromClient({0, 0}), QSize(47, 190)), IsDark), 20);
}

TEST(CurvePlot, EmptyPlotHasNoLabelsAndAPlainClickSaysNothingWasHit) {
  Plot plot;
  const QImage image = plot.Paint();
  EXPECT_TRUE(IsDark(plot.At(image, 48, 100)));  // frame
  // Without samples there is nothing to label, so the strips under and left of the frame have no
  // dark pixel.
  EXPECT_EQ(Count(image, QRect(plot.widget.FromClient({50, 182}), QSize(340, 18)), IsDark), 0);
  EXPECT_EQ(Count(image, QRect(plot.widget.FromClient({0, 0}), QSize(46, 190)), IsDark), 0);
  // A plain click that hits nothing still emits selectionCleared once, with the Note defaults for
  // curve and index.
  plot.Click({200, 100});
  ASSERT_EQ(plot.notes.size(), 1u);
  EXPECT_EQ(plot.notes[0].kind, Note::Kind::Cleared);
  EXPECT_EQ(plot.notes[0].curve, nullptr);
  EXPECT_EQ(plot.notes[0].index, -1);
  plot.Click({200, 100}, Qt::ShiftModifier);
  EXPECT_EQ(plot.notes.size(), 1u);  // a Shift click on nothing sends nothing
}

TEST(CurvePlot, SamplesSharingOneXDrawNoTraceAndNoXLabels) {
  Plot plot;
  // There is no ResetRangesToZero, so X collapses to 2..2 and has no span for points or labels. Y
  // spans 0.9..3.1 and is labelled.
  plot.widget.RemoveAll();
  plot.widget.AddCurve("pos");
  plot.widget.AddData("pos", 2, 1);
  plot.widget.AddData("pos", 2, 3);
  const QImage image = plot.Paint();
  EXPECT_EQ(Count(image, image.rect(), IsBlue), 0);
  EXPECT_EQ(Count(image, QRect(plot.widget.FromClient({50, 182}), QSize(340, 18)), IsDark), 0);
  EXPECT_GT(Count(image, QRect(plot.widget.FromClient({0, 0}), QSize(47, 190)), IsDark), 20);
}

TEST(CurvePlot, InvisibleCurveIsNotPaintedButStillHit) {
  Plot plot;
  plot.Fill({{0, 0}, {5, 0.5f}, {10, 1}}, 0, 1);
  plot.widget.curves[0]->visible = false;
  const QImage image = plot.Paint();
  EXPECT_EQ(Count(image, image.rect(), IsBlue), 0);
  // The invisible curve is mapped anyway, so the click still finds it and selects it.
  plot.Click({222, 92});
  ASSERT_EQ(plot.notes.size(), 1u);
  EXPECT_EQ(plot.notes[0].kind, Note::Kind::Selected);
}

TEST(CurvePlot, ClicksSelectAndDeselectWithNotifications) {
  Plot plot;
  plot.Fill({{0, 0}, {5, 0.5f}, {10, 1}}, 0, 1);
  // Painting maps the samples to screenPoints, the positions the clicks below are tested against.
  plot.Paint();
  qlx::Curve* curve = plot.widget.curves[0].get();

  plot.Click({223, 94});  // within 4 pixels of sample 1
  ASSERT_EQ(plot.notes.size(), 1u);
  EXPECT_EQ(plot.notes[0].kind, Note::Kind::Selected);
  EXPECT_EQ(plot.notes[0].curve, curve);
  // x and y are sample 1's data, 5 and 0.5, yet index is expected to be 0, not the sample's place.
  EXPECT_EQ(plot.notes[0].index, 0);
  EXPECT_FLOAT_EQ(plot.notes[0].x, 5.0f);
  EXPECT_FLOAT_EQ(plot.notes[0].y, 0.5f);
  EXPECT_TRUE(curve->selected);

  plot.Click({222, 92});  // plain click on the selected curve: selected again
  EXPECT_EQ(plot.notes.back().kind, Note::Kind::Selected);
  EXPECT_TRUE(curve->selected);

  plot.Click({222, 92}, Qt::ShiftModifier);
  EXPECT_EQ(plot.notes.back().kind, Note::Kind::Deselected);
  EXPECT_FALSE(curve->selected);

  plot.Click({136, 136}, Qt::ControlModifier);  // between samples: the clicked data point
  EXPECT_EQ(plot.notes.back().kind, Note::Kind::Selected);
  // A Ctrl click reports the data under the cursor: (136 - 49) / 346 * 10 ≈ 2.51 and (180 - 136) /
  // 176 = 0.25.
  EXPECT_NEAR(plot.notes.back().x, 2.5f, 0.05f);
  EXPECT_NEAR(plot.notes.back().y, 0.25f, 0.01f);
  EXPECT_TRUE(curve->selected);

  plot.Click({300, 20});  // nothing there: everything deselected
  EXPECT_EQ(plot.notes.back().kind, Note::Kind::Cleared);
  EXPECT_FALSE(curve->selected);
}

TEST(CurvePlot, TooltipShowsSampleOfSelectedCurveOnly) {
  Plot plot;
  plot.Fill({{0, 0}, {5, 0.5f}, {10, 1}}, 0, 1);
  plot.widget.show();
  plot.Paint();
  plot.Hover({224, 93});
  // Hovering shows nothing until the curve is selected.
  EXPECT_TRUE(plot.widget.ToolTipText().isEmpty());
  plot.Click({222, 92});
  plot.Hover({224, 93});
  // The tip names the sample by its place in the curve, [1], and prints both values with one
  // decimal.
  EXPECT_EQ(plot.widget.ToolTipText(), QStringLiteral("pos[1]: 5.0,0.5"));
  plot.Hover({136, 136});  // between samples: no sample to show
  EXPECT_TRUE(plot.widget.ToolTipText().isEmpty());
}

TEST(CurvePlot, SelectedLinesGetSampleMarkers) {
  Plot plot;
  plot.Fill({{0, 0}, {5, 0.5f}, {10, 1}}, 0, 1);
  // At lineWidth 5 the trace through (222, 92) does not reach (222, 96), so blue there in the
  // marked image comes from the sample marker.
  plot.widget.curves[0]->lineWidth = 5;
  const QImage plain = plot.Paint();
  plot.widget.curves[0]->selected = true;
  const QImage marked = plot.Paint();
  // Off the line, beside sample 1, only the marker paints.
  EXPECT_FALSE(IsBlue(plot.At(plain, 222, 96)));
  EXPECT_TRUE(IsBlue(plot.At(marked, 222, 96)));
}

}  // namespace
