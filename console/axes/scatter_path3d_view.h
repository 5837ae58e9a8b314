// The 3D view on a Qt Data Visualization scatter graph: yellow points on black. The graph is a
// window of its own ("graph3d", holding the series "points3d") in a container widget ("view3d");
// once shown, it is a native child of the top-level window's own QWindow.
#pragma once

#include <QList>
#include <QVector3D>

#include "console/axes/path3d_view.h"

class QScatter3DSeries;

namespace qlx::axes {

class ScatterPath3DView : public Path3DView {
 public:
  ScatterPath3DView();
  ~ScatterPath3DView() override;

  QWidget* Widget() override { return container_; }
  void Clear() override;
  void AddPoint(double x, double y, double z) override;
  void Refresh() override;

 private:
  QScatter3DSeries* series_ = nullptr;  // owned by the graph, which the container owns
  QWidget* container_ = nullptr;        // owned by whoever the view's widget is placed into
  QList<QVector3D> pending_;
};

}  // namespace qlx::axes
