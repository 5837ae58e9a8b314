// The about box of either program: its icon, name and version, a line on what it is, and an
// OK button ("okButton").
#pragma once

#include <QDialog>

#include "widgets/program/program_icon.h"

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(qlx::ui::Program program, QWidget* parent = nullptr);
};
