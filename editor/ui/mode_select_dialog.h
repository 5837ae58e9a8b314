#pragma once
// Asks for the motion mode of a save: relative (1) or absolute (2).

#include <QDialog>

class QPushButton;
class QRadioButton;

// Formerly CModeSelectDlg.
class ModeSelectDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRelative = 1;
  static constexpr int kAbsolute = 2;

  explicit ModeSelectDialog(QWidget* parent = nullptr);

  int MotionMode() const { return mode_; }
  void SetMotionMode(int mode) { mode_ = mode; }

  QRadioButton* RelativeButton() const { return relative_; }
  QRadioButton* AbsoluteButton() const { return absolute_; }
  QPushButton* OkButton() const { return ok_; }

 private:
  int mode_ = kRelative;
  QRadioButton* relative_ = nullptr;
  QRadioButton* absolute_ = nullptr;
  QPushButton* ok_ = nullptr;
};
