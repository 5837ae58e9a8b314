#pragma once
// The editor's program icon, painted rather than shipped as an image file.

#include <QIcon>

QIcon PlotwickIcon();

// The icon at one size in pixels; the installed icon files are drawn from it too.
QPixmap PaintPlotwickIcon(int size);
