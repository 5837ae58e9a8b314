/*
 * Holds two replaceable hooks, a file asker and a message shower, each in a function-local static.
 * AskSpeedPositionFile and ShowMessage call the hook when one is set and otherwise open the real
 * QFileDialog or QMessageBox.
 */
#include "window_hooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <utility>

namespace qlx::axes {
namespace {

OpenFileAsker& Asker() {
  // Made on first use, and lives until the program ends.
  static OpenFileAsker asker;
  return asker;
}

MessageShower& Shower() {
  static MessageShower shower;
  return shower;
}

}  // namespace

void SetOpenFileAsker(OpenFileAsker asker) { Asker() = std::move(asker); }
void SetMessageShower(MessageShower shower) { Shower() = std::move(shower); }

QString AskSpeedPositionFile(QWidget* parent) {
  const QString filter = QString::fromUtf8(kSpeedPositionFilter);
  // A set hook answers in place of the dialog, and its result is returned unchecked.
  if (Asker()) return Asker()(parent, filter);
  // Modal, so the window's timers keep streaming while the user picks a file.
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // A cancelled dialog, or one with no file selected, yields an empty QString.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void ShowMessage(QWidget* parent, const QString& text) {
  if (Shower()) {
    Shower()(parent, text);
    return;
  }
  QMessageBox::information(parent, QApplication::applicationName(), text);
}

}  // namespace qlx::axes
