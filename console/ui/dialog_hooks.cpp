/*
 * Builds the real dialog hooks: a warning box titled QLX, plus file dialogs that open an existing
 * file or pick one to save. Each file dialog returns the first selected name, or an empty text
 * when cancelled.
 */
#include "console/ui/dialog_hooks.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qlx::ui {

DialogHooks DialogHooks::Dialogs() {
  DialogHooks hooks;
  hooks.showMessage = [](QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("QLX"), text);
  };
  hooks.askOpenFile = [](QWidget* parent, const QString& filter) -> QString {
    // Modal, so the windows' timers keep streaming while the user picks a file.
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // A dialog accepted with no selected file also returns an empty text, the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  };
  hooks.askSaveFile = [](QWidget* parent, const QString& filter, const QString& suffix) -> QString {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The caller's suffix is added to a typed name that has none, so "plot" with "png" gives
    // plot.png.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  };
  return hooks;
}

}  // namespace qlx::ui
