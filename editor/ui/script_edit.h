#pragma once
// One-line formula editor that colours function names, constants, numbers and quoted text as the
// user types, and rewrites recognised words to their listed spelling.

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include "editor/ui/formula_colouring.h"

// Colours the runs the formula syntax finds. Colours are a layer over the text, not edits of it,
// so they never enter the undo history.
class FormulaHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  FormulaHighlighter(QTextDocument* document, const qlx::editor::FormulaSyntax* syntax);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  const qlx::editor::FormulaSyntax* syntax_;
};

class ScriptEdit : public QTextEdit {
  Q_OBJECT

 public:
  struct RunStyle {
    QColor colour;
    bool bold = false;
  };

  explicit ScriptEdit(QWidget* parent = nullptr);

  void SetSyntax(const qlx::editor::FormulaSyntax& syntax);

  // The formula as typed.
  QString Text() const { return toPlainText(); }
  // Replaces the text (its first line) and recolours all of it.
  void SetText(const QString& text);

  // Rewrites recognised words in [start, end) to their listed spelling and recolours.
  void ColourTextRange(int start, int end);

  // How the character at a position is shown: colour and bold state.
  RunStyle StyleAt(int position) const;

  static RunStyle StyleOf(qlx::editor::RunKind kind);
  static RunStyle PlainStyle() { return {QColor(0, 0, 0), false}; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnContentsChange(int position, int removed, int added);
  void RewriteWords(int start, int end);
  // Undo and redo bring back texts as they were; rewriting them again would undo the undo.
  void UndoWithoutRewrite();
  void RedoWithoutRewrite();
  int LineHeight() const;

  qlx::editor::FormulaSyntax syntax_;
  FormulaHighlighter* highlighter_ = nullptr;
  bool rewriting_ = false;
  bool undoing_ = false;
};
