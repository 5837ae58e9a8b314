/*
 * Computes startup rectangles for the side windows around the main window's client area, and fits
 * the three startup frames into the available area. Side windows start 45 pixels above the
 * client's top and reach down to its bottom. ArrangeStartupWindows first shrinks the main window
 * in width, then in height. After that it either shifts all three frames together or fits each one
 * into the area on its own.
 */
#include "console/main/window_placement.h"

#include <algorithm>

namespace qlx::ui {

namespace {

// right and bottom exclusive, as the placement rules count them
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

// From `y` down to the client area's bottom, at least `minimum` tall.
QRect Place(int x, int y, int width, const QRect& client, const QSize& minimum) {
  return QRect(x, y, std::max(width, minimum.width()),
               std::max(Bottom(client) - y, minimum.height()));
}

// Gives the offset that moves [start, end) into [areaStart, areaEnd). A start before the area
// decides the offset. An overhanging end moves the span back, but never past the area's start. For
// example, start 50, end 120 and area 0 to 100 give max(-20, -50) = -20.
int ShiftInto(int start, int end, int areaStart, int areaEnd) {
  if (start < areaStart) return areaStart - start;
  if (end > areaEnd) return std::max(areaEnd - end, areaStart - start);
  return 0;
}

QRect Bounds(const StartupFrames& frames) {
  return frames.main.united(frames.panel).united(frames.params);
}

}  // namespace

QRect ParamWindowPlace(const QRect& client, const QSize& minimum) {
  return Place(Right(client) + 10, client.y() - 45, 326, client, minimum);
}

QRect ControlPanelPlace(const QRect& client, const QSize& minimum) {
  const int width = std::max(285, minimum.width());
  return Place(client.x() - 15 - width, client.y() - 45, width, client, minimum);
}

QRect AxisNetworkPlace(const QRect& client, const QSize& minimum, int panelWidth) {
  // The left edge is where the control panel would begin. The window reaches from there to the
  // client's right edge, and extends further left when its minimum width is larger.
  const int left = client.x() - 15 - std::max(285, panelWidth);
  const int width = std::max(Right(client) - left, minimum.width());
  return Place(Right(client) - width, client.y() - 45, width, client, minimum);
}

QRect PathWindowPlace(const QRect& client, const QSize& minimum) {
  return Place(client.x(), client.y() - 45, client.width(), client, minimum);
}

QRect FitInside(const QRect& frame, const QRect& area) {
  QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
  fitted.translate(ShiftInto(fitted.x(), Right(fitted), area.x(), Right(area)),
                   ShiftInto(fitted.y(), Bottom(fitted), area.y(), Bottom(area)));
  return fitted;
}

StartupFrames ArrangeStartupWindows(const QRect& area, StartupFrames wanted,
                                    const QSize& mainMinimum) {
  StartupFrames frames = wanted;
  // Too wide: the main window narrows, the parameter window keeping to its right edge.
  const int tooWide = Bounds(frames).width() - area.width();
  if (tooWide > 0) {
    // The cut never takes the main window below its minimum width; with no room left it is
    // skipped. The parameter window moves by the same amount, so it keeps its place beside the
    // main window.
    const int cut = std::min(tooWide, frames.main.width() - mainMinimum.width());
    if (cut > 0) {
      frames.main.setWidth(frames.main.width() - cut);
      frames.params.translate(-cut, 0);
    }
  }
  // Too low: the main window gets shorter, and the side windows end where it ends.
  const int tooHigh = Bounds(frames).height() - area.height();
  if (tooHigh > 0) {
    const int cut = std::min(tooHigh, frames.main.height() - mainMinimum.height());
    if (cut > 0) {
      frames.main.setHeight(frames.main.height() - cut);
      for (QRect* side : {&frames.panel, &frames.params}) {
        // Side windows keep at least one pixel of height.
        side->setHeight(std::max(side->height() - cut, 1));
      }
    }
  }
  const QRect bounds = Bounds(frames);
  // If the frames now fit, they move as one and keep their arrangement. Otherwise each frame is
  // cropped to the area's size and shifted in separately.
  if (bounds.width() <= area.width() && bounds.height() <= area.height()) {
    const QPoint shift(ShiftInto(bounds.x(), Right(bounds), area.x(), Right(area)),
                       ShiftInto(bounds.y(), Bottom(bounds), area.y(), Bottom(area)));
    for (QRect* frame : {&frames.main, &frames.panel, &frames.params}) frame->translate(shift);
    return frames;
  }
  for (QRect* frame : {&frames.main, &frames.panel, &frames.params}) {
    *frame = FitInside(*frame, area);
  }
  return frames;
}

}  // namespace qlx::ui
