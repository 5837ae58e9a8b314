#pragma once
// The editor's widgets that several tests reach, found by object name in a page or the window.
#include <QString>
#include <QTableWidget>

#include "editor/ui/script_edit.h"
#include "tests/support/window_part.h"

namespace qlx::test {

inline QTableWidget* KeyPointGrid(const QObject& window) {
  return Part<QTableWidget>(window, QStringLiteral("keyPointGrid"));
}
inline ScriptEdit* FormulaEdit(const QObject& window) {
  return Part<ScriptEdit>(window, QStringLiteral("formulaEdit"));
}

}  // namespace qlx::test
