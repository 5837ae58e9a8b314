// A live chart the user can explore: the wheel zooms around the pointer, dragging a rectangle
// with the left button zooms into it, dragging with the middle button (or with Shift and the
// left button) pans, and a double click goes back to the live view. The context menu pauses
// and resumes the live view (the data keeps coming), goes back to the live view, saves the
// chart as a PNG picture or copies it. The menu's actions are the view's children
// "pauseAction", "resetAction", "savePngAction" and "copyAction".
//
// The owner keeps feeding its data. While Paused() it leaves the series as they are; while
// Zoomed() it leaves the axis ranges alone, so its automatic scaling holds only for the live,
// unzoomed view. liveViewRestored() asks it to draw its latest data again.
#pragma once

#include <QChartView>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "console/ui/dialog_hooks.h"

#include <utility>
#include <vector>

class QAction;
class QRubberBand;
class QValueAxis;

namespace qlx::ui {

class ExploreChartView : public QChartView {
  Q_OBJECT
 public:
  explicit ExploreChartView(QChart* chart, QWidget* parent = nullptr);

  // The dialogs "保存为PNG图片…" goes through.
  void SetHooks(DialogHooks hooks) { hooks_ = std::move(hooks); }

  // An entry of the owner's at the end of the context menu.
  void AddContextAction(QAction* action) { extraActions_.push_back(action); }

  bool Zoomed() const { return zoomed_; }
  bool Paused() const { return paused_; }

  // Zooms by `factor` (above 1 in, below 1 out) around `at`, a point of the view.
  void ZoomAround(QPointF at, double factor);
  // Zooms into `area`, a rectangle of the view (clipped to the plot).
  void ZoomInto(const QRectF& area);
  // Moves the view's content by `delta` pixels.
  void PanBy(QPointF delta);

  // The picture of the chart as shown, written to `path` (replacing a file there in one step);
  // false with the reason in `error`.
  bool SavePng(const QString& path, QString* error = nullptr);

 public slots:
  void setPaused(bool paused);
  // Back to the live view: every axis range as before the first zoom, and not paused.
  void resetView();
  void copyToClipboard();
  // Asks for a file name and saves the picture there.
  void saveAsPng();

 signals:
  // The live view is back (resumed or reset): the owner draws its latest data.
  void liveViewRestored();
  void pausedChanged(bool paused);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;

 private:
  enum class Drag { None, Band, Pan };

  // Keeps the ranges of the live view before the first zoom or pan.
  void LeaveLiveView();
  QRectF PlotInView() const;

  bool zoomed_ = false;
  bool paused_ = false;
  std::vector<std::pair<QPointer<QValueAxis>, std::pair<double, double>>> liveRanges_;
  Drag drag_ = Drag::None;
  QPoint dragOrigin_;
  QPointF lastPan_;
  QRubberBand* band_ = nullptr;
  QAction* pause_ = nullptr;
  QAction* reset_ = nullptr;
  QAction* savePng_ = nullptr;
  QAction* copy_ = nullptr;
  std::vector<QPointer<QAction>> extraActions_;
  DialogHooks hooks_ = DialogHooks::Dialogs();
};

}  // namespace qlx::ui
