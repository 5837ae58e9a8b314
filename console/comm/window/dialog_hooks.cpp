/*
 * Sends the console's message boxes and file dialogs through replaceable hooks held in
 * function-local statics. When a hook holds a function, it answers in place of the dialog;
 * otherwise a real Qt dialog is shown. Setting and reading a hook takes no lock.
 */
#include "dialog_hooks.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace qlx::ui {

namespace {

MessageBoxHook& MessageHook() {
  static MessageBoxHook hook;
  return hook;
}

OpenFileHook& FileHook() {
  static OpenFileHook hook;
  return hook;
}

SaveFileHook& SaveHook() {
  static SaveFileHook hook;
  return hook;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { MessageHook() = std::move(hook); }
void SetOpenFileHook(OpenFileHook hook) { FileHook() = std::move(hook); }
void SetSaveFileHook(SaveFileHook hook) { SaveHook() = std::move(hook); }

void ShowMessageBox(QWidget* parent, const QString& text) {
  if (MessageHook()) {
    MessageHook()(text);
    return;
  }
  QMessageBox::warning(parent, QStringLiteral("QLX"), text);
}

QString AskOpenFileName(QWidget* parent, const QString& filter) {
  // The hook is given only the filter; the parent and the dialog's options do not reach it.
  if (FileHook()) return FileHook()(filter);
  // Modal, so the windows' timers keep streaming while the user picks a file.
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // A cancelled dialog, or an accepted one with no file selected, gives an empty text, the same as
  // a hook's cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& suffix) {
  // The save hook is not given the suffix; only the real dialog adds it to a name typed without
  // one.
  if (SaveHook()) return SaveHook()(filter);
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace qlx::ui
