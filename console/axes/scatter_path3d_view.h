// The 3D view on a Qt Data Visualization scatter graph: yellow points on black.
#pragma once

#include <QList>
#include <QVector3D>

#include "console/axes/path3d_view.h"

class Q3DScatter;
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

  Q3DScatter* Graph() const { return graph_; }
  QScatter3DSeries* Series() const { return series_; }

 private:
  Q3DScatter* graph_ = nullptr;         // owned by the container
  QScatter3DSeries* series_ = nullptr;  // owned by the graph
  QWidget* container_ = nullptr;        // owned by whoever the view's widget is placed into
  QList<QVector3D> pending_;
};

}  // namespace qlx::axes
