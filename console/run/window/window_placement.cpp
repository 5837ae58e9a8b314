/*
 * Computes where each secondary window first goes, from the main window's client area: each is set
 * at a fixed offset from it and reaches down to the client's bottom edge.
 */
#include "window_placement.h"

namespace qlx::ui {

namespace {

// right and bottom exclusive, as the placement rules count them
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

// Height runs from y down to the client's exclusive bottom: a client at y 100, 400 high, with y at
// 55 gives height 445.
QRect Place(int x, int y, int width, const QRect& client) {
  return QRect(x, y, width, Bottom(client) - y);
}

}  // namespace

QRect ParamWindowPlace(const QRect& client) {
  return Place(Right(client) + 10, client.y() - 45, 326, client);
}

QRect ControlPanelPlace(const QRect& client) {
  return Place(client.x() - 300, client.y() - 45, 285, client);
}

QRect AxisNetworkPlace(const QRect& client) {
  const int x = client.x() - 300;
  // Client x 400, width 600 gives x 100, width 900.
  return Place(x, client.y() - 45, Right(client) - x, client);
}

QRect PathWindowPlace(const QRect& client) {
  return Place(client.x(), client.y() - 45, client.width(), client);
}

}  // namespace qlx::ui
