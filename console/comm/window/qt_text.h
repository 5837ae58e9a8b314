// The logic libraries' texts (UTF-8 in std::string_view, not NUL-terminated in general) and
// colours as Qt values.
#pragma once

#include <QColor>
#include <QString>

#include <string_view>

#include "status_text.h"

namespace qlx::ui {

inline QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToColour(qlx::Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace qlx::ui
