// Message boxes and file dialogs of the console's windows. Each window holds its hooks and
// opens its dialogs through them: Dialogs() gives the real ones, tests (and the screenshot
// tools) inject their own so nothing blocks. The editor's PlotwickHooks work the same way.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qlx::ui {

struct DialogHooks {
  // A message box with an OK button, titled with the program's name.
  std::function<void(QWidget* parent, const QString& text)> showMessage;
  // An existing file to open (a typed name without suffix gets ".txt"), or an empty text when
  // the user cancelled.
  std::function<QString(QWidget* parent, const QString& filter)> askOpenFile;
  // A file to write (the dialog asks before an existing one is replaced; a typed name without
  // suffix gets `suffix`), or an empty text when the user cancelled.
  std::function<QString(QWidget* parent, const QString& filter, const QString& suffix)> askSaveFile;

  static DialogHooks Dialogs();
};

}  // namespace qlx::ui
