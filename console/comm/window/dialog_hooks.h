// Message boxes and file dialogs of the console's windows. Tests (and the screenshot tool)
// answer them through hooks instead of a person; with no hook set the real dialogs appear.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qlx::ui {

// Receives the text a message box would show.
using MessageBoxHook = std::function<void(const QString& text)>;
// Receives the filter of an open-file dialog; returns the chosen path, empty for cancel.
using OpenFileHook = std::function<QString(const QString& filter)>;
// The same for a save-file dialog.
using SaveFileHook = std::function<QString(const QString& filter)>;

// An empty function removes the hook.
void SetMessageBoxHook(MessageBoxHook hook);
void SetOpenFileHook(OpenFileHook hook);
void SetSaveFileHook(SaveFileHook hook);

// A message box with an OK button, titled with the program's name.
void ShowMessageBox(QWidget* parent, const QString& text);

// An existing file to open (a typed name without suffix gets ".txt"), or an empty text when
// the user cancelled.
QString AskOpenFileName(QWidget* parent, const QString& filter);

// A file to write (the dialog asks before an existing one is replaced; a typed name without
// suffix gets `suffix`), or an empty text when the user cancelled.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix);

}  // namespace qlx::ui
