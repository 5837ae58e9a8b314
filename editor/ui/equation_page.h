#pragma once
// The function page: the formula editor and the hint on what the formula language accepts.

#include <QWidget>

class CTWScriptEdit;
class QLabel;

class CEquationDlg : public QWidget {
  Q_OBJECT

 public:
  explicit CEquationDlg(QWidget* parent = nullptr);

  CTWScriptEdit* Editor() const { return editor_; }
  QString Formula() const;

  // The hint exactly as the page holds it (its line ends included).
  static QString HintText();
  static QString InitialFormula();

 private:
  CTWScriptEdit* editor_ = nullptr;
  QLabel* hint_ = nullptr;
};
