#include "plot_image.h"

#include <QPainter>

#include "curve_ctrl.h"
#include "image_file.h"
#include "plot_fill.h"
#include "plot_setup.h"

QImage RenderTrajectoryPlots(const qlx::GeneratedTrajectory& trajectory, int width, int plotHeight) {
  const struct {
    const char* name;
    const qlx::PlotSeries& series;
  } plots[] = {{qlx::kPositionCurve, trajectory.pos},
               {qlx::kVelocityCurve, trajectory.vel},
               {qlx::kAccelerationCurve, trajectory.acc}};

  QImage image(width, 3 * plotHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int i = 0; i < 3; ++i) {
    CCurveCtrl plot;
    SetUpEditorPlot(plot);
    plot.resize(width, plotHeight);
    ShowSeries(plot, plots[i].name, plots[i].series);
    painter.drawImage(0, i * plotHeight, plot.Render());
  }
  return image;
}

void SaveTrajectoryPlotsPng(const qlx::GeneratedTrajectory& trajectory, const QString& path) {
  qlx::platform::SavePngAtomically(RenderTrajectoryPlots(trajectory), path);
}
