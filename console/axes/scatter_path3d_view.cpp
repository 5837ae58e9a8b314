/*
 * Shows path points in a Qt Data Visualization scatter graph placed in a widget through a window
 * container. AddPoint only buffers points, and Refresh hands the whole buffer to the series in one
 * go, so the caller's order is Clear, the AddPoints, then Refresh. OpenGLAvailable tests once per
 * process whether a GL context can be made current. MakePath3DView picks the scatter view on that
 * result, and otherwise a label view that accepts every call and draws nothing.
 */
#include "console/axes/scatter_path3d_view.h"

#include <Q3DCamera>
#include <Q3DScatter>
#include <Q3DScene>
#include <Q3DTheme>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScatter3DSeries>
#include <QScatterDataProxy>
#include <QValue3DAxis>
#include <QWidget>

namespace qlx::axes {

ScatterPath3DView::ScatterPath3DView() {
  auto* graph = new Q3DScatter;
  graph->setObjectName(QStringLiteral("graph3d"));
  Q3DTheme* theme = graph->activeTheme();
  theme->setType(Q3DTheme::ThemeEbony);
  theme->setBackgroundColor(Qt::black);
  theme->setWindowColor(Qt::black);
  theme->setBackgroundEnabled(false);  // no walls: the points float on black
  theme->setGridLineColor(QColor(70, 70, 70));
  theme->setLabelBackgroundEnabled(false);
  theme->setLabelTextColor(Qt::white);
  // The drives' X and Y span the floor; Z is the graph's height (its Y axis).
  graph->axisX()->setTitle(QStringLiteral("X"));
  graph->axisY()->setTitle(QStringLiteral("Z"));
  graph->axisZ()->setTitle(QStringLiteral("Y"));
  for (QValue3DAxis* axis : {graph->axisX(), graph->axisY(), graph->axisZ()}) {
    axis->setTitleVisible(true);
  }
  graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
  graph->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRightHigh);

  series_ = new QScatter3DSeries;
  series_->setObjectName(QStringLiteral("points3d"));
  series_->setMesh(QAbstract3DSeries::MeshPoint);
  series_->setBaseColor(QColor(255, 255, 0));
  series_->setItemSize(0.08f);
  graph->addSeries(series_);

  // createWindowContainer takes the Q3DScatter window into the container, which is why the
  // destructor deletes nothing itself.
  container_ = QWidget::createWindowContainer(graph);
  container_->setObjectName(QStringLiteral("view3d"));
  container_->setMinimumSize(320, 260);
}

// The container owns the graph; the container itself belongs to the window it was placed in.
ScatterPath3DView::~ScatterPath3DView() = default;

// Only the buffer is emptied: the graph keeps showing the old points until the next Refresh.
void ScatterPath3DView::Clear() { pending_.clear(); }

void ScatterPath3DView::AddPoint(double x, double y, double z) {
  // The drive's Y and Z trade places, because the graph's vertical axis is its Y; a drive point
  // (10, 20, 30) becomes the vector (10, 30, 20).
  pending_.append(QVector3D(static_cast<float>(x), static_cast<float>(z), static_cast<float>(y)));
}

void ScatterPath3DView::Refresh() {
  auto* items = new QScatterDataArray;
  items->reserve(pending_.size());
  for (const QVector3D& point : pending_) items->append(QScatterDataItem(point));
  // The proxy takes ownership of the new array and drops the old one, so the points shown are
  // exactly those buffered since the last Clear.
  series_->dataProxy()->resetArray(items);
}

namespace {

// Stands in for the scatter graph where no OpenGL is to be had.
class UnavailablePath3DView : public Path3DView {
 public:
  UnavailablePath3DView() {
    // Object name and size match those of the scatter container, so the layout treats both views
    // alike.
    label_ = new QLabel(QCoreApplication::translate(
        "ScatterPath3DView", "The 3D view needs OpenGL, which is not available here."));
    label_->setObjectName(QStringLiteral("view3d"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setAutoFillBackground(true);
    label_->setStyleSheet(QStringLiteral("background: black; color: white;"));
    label_->setMinimumSize(320, 260);
  }
  QWidget* Widget() override { return label_; }
  // These do nothing, so the window calls this view as it would the graph, without checking which
  // view it holds.
  void Clear() override {}
  void AddPoint(double, double, double) override {}
  void Refresh() override {}

 private:
  QLabel* label_ = nullptr;
};

}  // namespace

bool OpenGLAvailable() {
  // The lambda runs on the first call only; C++ initialises a function-local static once, even
  // when two threads race, and every later call returns the cached result.
  static const bool kAvailable = [] {
    // Qt Data Visualization crashes on the GL contexts of the window-less platforms.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
      return false;
    QOpenGLContext context;
    // Each step that fails answers false: the context, the offscreen surface in the context's
    // format, and making the context current on it.
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) return false;
    const bool current = context.makeCurrent(&surface);
    // The context is released before it and the surface are destroyed, so no context is left
    // current on this thread.
    if (current) context.doneCurrent();
    return current;
  }();
  return kAvailable;
}

std::unique_ptr<Path3DView> MakePath3DView() {
  if (OpenGLAvailable()) return std::make_unique<ScatterPath3DView>();
  return std::make_unique<UnavailablePath3DView>();
}

}  // namespace qlx::axes
