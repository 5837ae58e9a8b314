#pragma once
// Asks for the motion mode of a save: relative (1) or absolute (2).
// Object names: relativeMode, absoluteMode, okButton.

#include <QDialog>

class ModeSelectDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRelative = 1;
  static constexpr int kAbsolute = 2;

  explicit ModeSelectDialog(QWidget* parent = nullptr);

  int MotionMode() const { return mode_; }
  void SetMotionMode(int mode) { mode_ = mode; }

 private:
  int mode_ = kRelative;
};
