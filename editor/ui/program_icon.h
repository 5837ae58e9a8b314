#pragma once
// The editor's program icon, painted rather than shipped as an image file.

#include <QIcon>

QIcon PlotwickIcon();
