#pragma once
// One-line formula editor that colours function names, constants, numbers and quoted text as the
// user types, and rewrites recognised words to their listed spelling.

#include <QColor>
#include <QTextEdit>

#include "formula_syntax.h"

class CTWScriptEdit : public QTextEdit {
  Q_OBJECT

 public:
  struct RunStyle {
    QColor colour;
    bool bold = false;
  };

  explicit CTWScriptEdit(QWidget* parent = nullptr);

  void SetSyntax(const qlx::editor::FormulaSyntax& syntax);
  const qlx::editor::FormulaSyntax& Syntax() const { return syntax_; }

  // The formula as typed.
  QString Text() const { return toPlainText(); }
  // Replaces the text and recolours all of it.
  void SetText(const QString& text);

  // Recolours [start, end) of the document; public so callers that edit the document directly
  // can recolour, and tests can check the result.
  void ColourTextRange(int start, int end);

  static RunStyle StyleOf(qlx::editor::RunKind kind);
  static RunStyle PlainStyle() { return {QColor(0, 0, 0), false}; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void OnContentsChange(int position, int removed, int added);
  bool RangeHasStyle(int start, int end, const RunStyle& style) const;
  void SetRunFormat(int start, int end, const RunStyle& style);
  int LineHeight() const;

  qlx::editor::FormulaSyntax syntax_;
  bool colouring_ = false;
};
