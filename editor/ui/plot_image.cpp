/*
 * Renders a trajectory into one image off screen. It makes three CurvePlot widgets, sets each up
 * like the window's plots and sizes them. ShowTrajectory then fills them, and their renders are
 * stacked into a single RGB image.
 */
#include "editor/ui/plot_image.h"

#include <QPainter>

#include "editor/ui/plot_setup.h"
#include "platform/qt/image_file.h"
#include "widgets/curve/curve_plot.h"

QImage RenderTrajectoryPlots(const qlx::GeneratedTrajectory& trajectory, int width,
                             int plotHeight) {
  CurvePlot widgets[3];
  CurvePlot* const plots[3] = {&widgets[0], &widgets[1], &widgets[2]};
  for (CurvePlot* plot : plots) {
    SetUpEditorPlot(*plot);
    plot->resize(width, plotHeight);
  }
  ShowTrajectory(plots, trajectory);

  // With the defaults the image is 800 x 660: three plots of 220 pixels each.
  QImage image(width, 3 * plotHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Plot i is drawn at y = i * plotHeight: position on top, acceleration at the bottom.
  for (int i = 0; i < 3; ++i) painter.drawImage(0, i * plotHeight, plots[i]->Render());
  return image;
}

void SaveTrajectoryPlotsPng(const qlx::GeneratedTrajectory& trajectory, const QString& path) {
  qlx::platform::SavePngAtomically(RenderTrajectoryPlots(trajectory), path);
}
