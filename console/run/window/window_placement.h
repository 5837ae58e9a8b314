// Where the main window puts its secondary windows when it first shows them: beside or over
// its client area (screen coordinates, right and bottom exclusive).
#pragma once

#include <QRect>

namespace qlx::ui {

// Right of the main window: 10 pixels off its right edge, 45 above its top, 326 wide, down
// to its bottom.
QRect ParamWindowPlace(const QRect& client);
// Left of it: 300 pixels left of its left edge, 285 wide.
QRect ControlPanelPlace(const QRect& client);
// From 300 pixels left of it to its right edge.
QRect AxisNetworkPlace(const QRect& client);
// Over it, from 45 pixels above its top (the 2D and 3D windows).
QRect PathWindowPlace(const QRect& client);

}  // namespace qlx::ui
