// Where the main window puts its secondary windows when it first shows them: beside or over
// its client area (screen coordinates, right and bottom exclusive), then fitted to the screen.
#pragma once

#include <QRect>
#include <QSize>

namespace qlx::ui {

// The written places, from the main window's client area. A window that needs more room than
// its written size keeps the written edge that faces the main window.

// Right of the main window: 10 pixels off its right edge, 45 above its top, 326 wide, down
// to its bottom.
QRect ParamWindowPlace(const QRect& client, const QSize& minimum = {});
// Left of it: its right edge 15 pixels left of the main window (300 left of it, 285 wide).
QRect ControlPanelPlace(const QRect& client, const QSize& minimum = {});
// From the control panel's left edge (300 pixels left of the main window, for its written 285
// pixels) to the main window's right edge; a wider window grows to the left.
QRect AxisNetworkPlace(const QRect& client, const QSize& minimum = {}, int panelWidth = 285);
// Over it, from 45 pixels above its top (the 2D and 3D windows).
QRect PathWindowPlace(const QRect& client, const QSize& minimum = {});

// `frame` moved inside `area`, and cut to the area's size where it is larger.
QRect FitInside(const QRect& frame, const QRect& area);

// Window frames (title bar and borders included) of the windows that open together.
struct StartupFrames {
  QRect main;
  QRect panel;   // the control panel, left of the main window
  QRect params;  // the parameter window, right of it
};

// The three windows inside `area` and clear of one another: the group keeps its written
// arrangement and moves as a whole where it has to; on a screen too narrow or too low for it the
// main window gives up room down to `mainMinimum` (its frame). Where even that is not enough,
// each window is only fitted inside the area.
StartupFrames ArrangeStartupWindows(const QRect& area, StartupFrames wanted,
                                    const QSize& mainMinimum);

}  // namespace qlx::ui
