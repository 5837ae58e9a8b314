// The RunState popup menu: Run, Stop, Pause.
#pragma once

#include <QPoint>

#include <optional>

#include "console/run/run_state.h"

class QWidget;

namespace qlx::ui {

// Pops the menu up at `at` (screen coordinates) and waits for a choice; nothing when the user
// dismissed it.
std::optional<RunState> PopUpRunStateMenu(QWidget* parent, const QPoint& at);

}  // namespace qlx::ui
