// The logic libraries' texts (UTF-8 in std::string_view, not NUL-terminated in general) and
// colours as Qt values, and their window texts in the language of the windows.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <string>
#include <string_view>

#include "status_text.h"

namespace qlx::ui {

inline QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A window text of the logic (marked in the context "ConsoleText", translatable.h) in the
// language of the windows. Data texts (option values, file contents) are shown with FromView.
inline QString WindowText(std::string_view text) {
  return QCoreApplication::translate("ConsoleText", std::string(text).c_str());
}

// A status-bar text of the logic: the link and motor states have a context of their own.
inline QString StatusWindowText(std::string_view text) {
  const std::string source(text);
  const QString state = QCoreApplication::translate("StatusText", source.c_str());
  return state != QString::fromStdString(source) ? state : WindowText(text);
}

inline QColor ToColour(qlx::Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace qlx::ui
