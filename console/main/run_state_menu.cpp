/*
 * Builds a modal popup with the three run states as localized entries, stores each entry's
 * RunState as an int in its action's data, and turns the chosen action back into a RunState.
 */
#include "console/main/run_state_menu.h"

#include <QAction>
#include <QMenu>

#include "console/ui/qt_text.h"

namespace qlx::ui {

std::optional<RunState> PopUpRunStateMenu(QWidget* parent, const QPoint& at) {
  QMenu menu(WindowText(kRunMenuTitle), parent);
  menu.setObjectName(QStringLiteral("runStateMenu"));
  const struct {
    std::string_view text;
    RunState state;
  } entries[] = {{kRunMenuRun, RunState::Run},
                 {kRunMenuStop, RunState::Stop},
                 {kRunMenuPause, RunState::Pause}};
  for (const auto& entry : entries) {
    QAction* action = menu.addAction(WindowText(entry.text));
    action->setData(static_cast<int>(entry.state));
  }
  // exec blocks until the menu closes and returns null when it was dismissed without a choice.
  const QAction* chosen = menu.exec(at);
  if (!chosen) return std::nullopt;
  return static_cast<RunState>(chosen->data().toInt());
}

}  // namespace qlx::ui
