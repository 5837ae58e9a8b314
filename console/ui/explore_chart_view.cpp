/*
 * Turns mouse and wheel input into zooms and pans of a QChart, with pause, reset, save and copy
 * actions built here for the context menu. The first zoom or pan calls LeaveLiveView, which
 * records each value axis's range and sets zoomed_; resetView puts those ranges back and clears
 * the pause. A press chooses a band or pan drag, a move updates the rubber band or scrolls, and a
 * release zooms or ends. drawForeground notes in the plot when the view is paused or zoomed.
 */
#include "console/ui/explore_chart_view.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "console/ui/dialog_hooks.h"
#include "platform/atomic_file.h"
#include "platform/qt/image_file.h"

namespace qlx::ui {

namespace {

// One notch of the wheel zooms by this much.
constexpr double kWheelZoomStep = 1.25;
// A smaller rectangle is taken for a click, not a zoom.
constexpr int kSmallestBand = 4;

}  // namespace

ExploreChartView::ExploreChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  pause_ = new QAction(tr("暂停"), this);
  pause_->setCheckable(true);
  reset_ = new QAction(tr("复位视图"), this);
  savePng_ = new QAction(tr("保存为PNG图片…"), this);
  copy_ = new QAction(tr("复制"), this);
  pause_->setObjectName(QStringLiteral("pauseAction"));
  reset_->setObjectName(QStringLiteral("resetAction"));
  savePng_->setObjectName(QStringLiteral("savePngAction"));
  copy_->setObjectName(QStringLiteral("copyAction"));
  // Toggling the checkable action calls setPaused, which sets the check back under a signal
  // blocker so it does not call itself again.
  connect(pause_, &QAction::toggled, this, &ExploreChartView::setPaused);
  connect(reset_, &QAction::triggered, this, &ExploreChartView::resetView);
  connect(savePng_, &QAction::triggered, this, &ExploreChartView::saveAsPng);
  connect(copy_, &QAction::triggered, this, &ExploreChartView::copyToClipboard);
}

QRectF ExploreChartView::PlotInView() const {
  const QRectF inScene = chart()->mapRectToScene(chart()->plotArea());
  // The plot area is mapped from chart to scene to view coordinates, so mouse positions can be
  // tested against it.
  return mapFromScene(inScene).boundingRect();
}

void ExploreChartView::LeaveLiveView() {
  // Only the first zoom or pan records ranges; without this check a later one would overwrite the
  // live ranges with zoomed ones.
  if (zoomed_) return;
  liveRanges_.clear();
  for (QAbstractAxis* axis : chart()->axes()) {
    if (auto* value = qobject_cast<QValueAxis*>(axis)) {
      liveRanges_.push_back({value, {value->min(), value->max()}});
    }
  }
  zoomed_ = true;
}

void ExploreChartView::ZoomAround(QPointF at, double factor) {
  if (factor <= 0) return;
  LeaveLiveView();
  const QRectF plot = chart()->plotArea();
  // The centre is clamped into the plot, so a zoom started over the margin acts as if it started
  // at the plot's edge.
  QPointF centre = chart()->mapFromScene(mapToScene(at.toPoint()));
  centre.setX(std::clamp(centre.x(), plot.left(), plot.right()));
  centre.setY(std::clamp(centre.y(), plot.top(), plot.bottom()));
  // The point under the pointer stays where it is.
  const QRectF area(centre.x() - (centre.x() - plot.left()) / factor,
                    centre.y() - (centre.y() - plot.top()) / factor, plot.width() / factor,
                    plot.height() / factor);
  // Example: a plot from x 0 to 400, the pointer at 100 and factor 2 give an area starting at 100
  // - 100/2 = 50, 200 wide. The point 100 then sits a quarter of the way across, as it did before.
  chart()->zoomIn(area);
}

void ExploreChartView::ZoomInto(const QRectF& area) {
  const QRectF inChart = chart()->mapRectFromScene(mapToScene(area.toAlignedRect()).boundingRect());
  const QRectF clipped = inChart.intersected(chart()->plotArea());
  // A band under one pixel after clipping to the plot, such as one dragged wholly in the margin,
  // changes nothing and does not leave the live view.
  if (clipped.width() < 1 || clipped.height() < 1) return;
  LeaveLiveView();
  chart()->zoomIn(clipped);
}

void ExploreChartView::PanBy(QPointF delta) {
  // LeaveLiveView comes first, so the ranges it keeps are the ones from before this pan moved the
  // axes.
  LeaveLiveView();
  // Scrolling moves the visible area; the content follows the pointer the other way.
  chart()->scroll(-delta.x(), delta.y());
}

void ExploreChartView::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  {
    const QSignalBlocker quiet(pause_);
    pause_->setChecked(paused);
  }
  pause_->setText(paused ? tr("继续") : tr("暂停"));
  viewport()->update();
  emit pausedChanged(paused);
  // Only a resume restores the live view here; resetView relies on this and emits on its own only
  // when the view was not paused.
  if (!paused) emit liveViewRestored();
}

void ExploreChartView::resetView() {
  for (const auto& [axis, range] : liveRanges_) {
    if (axis) axis->setRange(range.first, range.second);
  }
  liveRanges_.clear();
  zoomed_ = false;
  const bool wasPaused = paused_;
  setPaused(false);
  // liveViewRestored is emitted once either way: by setPaused when resuming, and here otherwise.
  if (!wasPaused) emit liveViewRestored();
}

bool ExploreChartView::SavePng(const QString& path, QString* error) {
  const QImage picture = grab().toImage();
  if (picture.isNull()) {
    if (error) *error = tr("无法生成图片");
    return false;
  }
  try {
    platform::SavePngAtomically(picture, path);
  } catch (const platform::FileWriteError& failure) {
    if (error) *error = QString::fromLocal8Bit(failure.what());
    return false;
  }
  return true;
}

void ExploreChartView::saveAsPng() {
  const QString path = hooks_.askSaveFile(this, tr("PNG图片(*.png)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  QString error;
  if (!SavePng(path, &error)) hooks_.showMessage(this, tr("保存图片失败：%1").arg(error));
}

void ExploreChartView::copyToClipboard() {
  QGuiApplication::clipboard()->setImage(grab().toImage());
}

void ExploreChartView::wheelEvent(QWheelEvent* event) {
  // angleDelta counts 120 per standard notch. One notch down gives 1.25^-1 = 0.8, which zooms out.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    event->ignore();
    return;
  }
  ZoomAround(event->position(), std::pow(kWheelZoomStep, notches));
  event->accept();
}

void ExploreChartView::mousePressEvent(QMouseEvent* event) {
  const bool shifted = event->modifiers() & Qt::ShiftModifier;
  // Pan is checked before band, so Shift with the left button pans instead of drawing a rectangle.
  if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && shifted)) {
    drag_ = Drag::Pan;
    lastPan_ = event->position();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && PlotInView().contains(event->position())) {
    drag_ = Drag::Band;
    dragOrigin_ = event->position().toPoint();
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    band_->setGeometry(QRect(dragOrigin_, QSize()));
    band_->show();
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void ExploreChartView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::Pan) {
    PanBy(event->position() - lastPan_);
    lastPan_ = event->position();
    event->accept();
    return;
  }
  if (drag_ == Drag::Band) {
    const QRect band = QRect(dragOrigin_, event->position().toPoint()).normalized();
    // The band is clipped to the plot here, so the geometry read on release is already inside it.
    band_->setGeometry(band.intersected(PlotInView().toAlignedRect()));
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void ExploreChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::Pan) {
    drag_ = Drag::None;
    unsetCursor();
    event->accept();
    return;
  }
  if (drag_ == Drag::Band) {
    drag_ = Drag::None;
    band_->hide();
    const QRect band = band_->geometry();
    // A band under 4 pixels on either side counts as a click and does not zoom.
    if (band.width() >= kSmallestBand && band.height() >= kSmallestBand) ZoomInto(band);
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void ExploreChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    resetView();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

void ExploreChartView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(pause_);
  menu.addAction(reset_);
  menu.addSeparator();
  menu.addAction(savePng_);
  menu.addAction(copy_);
  // The owner's actions come after a separator, and any that have been deleted since are skipped.
  if (!extraActions_.empty()) menu.addSeparator();
  for (const QPointer<QAction>& action : extraActions_) {
    if (action) menu.addAction(action);
  }
  menu.exec(event->globalPos());
  event->accept();
}

void ExploreChartView::drawForeground(QPainter* painter, const QRectF& rect) {
  QChartView::drawForeground(painter, rect);
  if (!paused_ && !zoomed_) return;
  // Says why the chart does not follow the drive.
  const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
  painter->save();
  painter->setPen(QColor(90, 90, 90));
  const QString text = paused_ ? tr("已暂停") : tr("已缩放（双击复位）");
  painter->drawText(plot.adjusted(6, 4, -6, -4), Qt::AlignTop | Qt::AlignLeft, text);
  painter->restore();
}

}  // namespace qlx::ui
