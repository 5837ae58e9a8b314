// The about box: the program's icon, name and version, and an OK button.
#pragma once

#include <QDialog>

class QPushButton;

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QPushButton* okButton() const { return ok_; }

 private:
  QPushButton* ok_;
};
