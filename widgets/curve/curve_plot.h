// The curve plot widget: paints the curves of its model into a framed plot area with a dotted
// 10 x 10 grid and tick labels, shows the data coordinates under the mouse, selects curves on
// click and shows a sample's values in a tooltip on selected curves.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "widgets/curve/curve_model.h"

// Clicks select and deselect curves; the plot tells its owner with curveSelected,
// curveDeselected (a Shift or Ctrl click) or selectionCleared (a plain click on no curve).
class CurvePlot : public QWidget, public qlx::CurveModel {
  Q_OBJECT

 public:
  // Dots: a dot per sample, no lines (the console's path plot). Lines: a polyline through the
  // samples, with markers on selected curves (the editor's plots).
  enum class TraceStyle { Dots, Lines };

  explicit CurvePlot(QWidget* parent = nullptr);
  ~CurvePlot() override;

  // Owners set these right after creating the widget. Painting widens the left and bottom ones
  // where the tick labels would not fit them.
  int leftMargin = 80;
  int topMargin = 50;
  int rightMargin = 70;
  int bottomMargin = 40;
  Qt::PenStyle gridPenStyle = Qt::DotLine;
  TraceStyle traceStyle = TraceStyle::Lines;

  QColor backgroundColour{255, 255, 255};
  QColor gridColour{192, 192, 192};
  QColor axisColour{0, 0, 0};

  // Client area: the widget less its one-pixel border. Pixel positions of the model (plot
  // rectangle, screen points) are in client coordinates.
  QRect ClientRect() const;
  QPoint ToClient(QPoint widgetPos) const;
  QPoint FromClient(QPoint clientPos) const;

  // Text of the sample tooltip shown last, empty when none is showing.
  QString ToolTipText() const { return toolTip_; }

  // The tick labels of the last paint: each text and its cell in client coordinates.
  struct TickLabel {
    QString text;
    QRect cell;
  };
  const std::vector<TickLabel>& PaintedTickLabels() const { return tickLabels_; }

  // The left margin the next paint uses: leftMargin, or wider where the Y labels of the current
  // ranges need it. Owners of stacked plots use it to line their left edges up.
  int LabelledLeftMargin() const;
  const QFont& LabelFont() const { return font_; }

  // The painted image at the current size, for saving plots without a display.
  QImage Render();

  QSize sizeHint() const override { return {380, 120}; }

 signals:
  // index: the curve's position in the list; (x, y): the clicked sample, or the data point
  // under the click between samples.
  void curveSelected(qlx::Curve* curve, int index, float x, float y);
  void curveDeselected(qlx::Curve* curve, int index, float x, float y);
  void selectionCleared();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Hit {
    qlx::Curve* curve = nullptr;
    int position = -1;  // in the curve list
    int sample = -1;    // -1 between samples
  };

  // The eleven label texts of each axis and their widths; empty without a span or curves.
  struct AxisTexts {
    std::vector<QString> texts;
    std::vector<int> widths;
  };
  AxisTexts MeasureTexts(const std::vector<std::string>& texts) const;
  int LeftMarginFor(const AxisTexts& ys) const;

  void Paint(QPainter& painter);
  void PaintFrameAndGrid(QPainter& painter);
  void PaintTickLabels(QPainter& painter, const AxisTexts& xs, const AxisTexts& ys);
  void PaintTraces(QPainter& painter);
  void PaintCursorReadout(QPainter& painter);
  Hit HitTestCurves(QPoint clientPos) const;
  QFont font_;
  std::optional<QPoint> mouse_;  // last mouse position over the widget, client coordinates
  QString toolTip_;
  std::vector<TickLabel> tickLabels_;
};
