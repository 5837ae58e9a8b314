// The logic libraries' texts (UTF-8 in std::string_view, not NUL-terminated in general) as Qt
// texts.
#pragma once

#include <QString>

#include <string_view>

namespace qlx::ui {

inline QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qlx::ui
