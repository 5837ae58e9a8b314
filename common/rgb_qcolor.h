// The libraries' colour as Qt paints it.
#pragma once

#include <QColor>

#include "common/rgb.h"

namespace qlx {

inline QColor ToQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace qlx
