#pragma once
// The function page: the formula editor and the hint on what the formula language accepts.
// Object names: formulaEdit, formulaHint.

#include <QWidget>

class ScriptEdit;
class QLabel;

class EquationPage : public QWidget {
  Q_OBJECT

 public:
  explicit EquationPage(QWidget* parent = nullptr);

  QString Formula() const;

  // The hint exactly as the page holds it (its line ends included).
  static QString HintText();
  static QString InitialFormula();

 private:
  ScriptEdit* editor_ = nullptr;
  QLabel* hint_ = nullptr;
};
