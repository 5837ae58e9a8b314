/*
 * A one-line formula editor in which FormulaHighlighter paints the runs that the FormulaSyntax
 * scan finds, and ScriptEdit rewrites recognised words to their listed spelling. ScriptEdit owns
 * the syntax, and the highlighter reads it through a pointer, so both always use the same rules.
 * Each content change calls RewriteWords. The rewriting_ flag keeps its own inserts from calling
 * it again, and undoing_ keeps undo and redo from rewriting the text they bring back. Key presses
 * and pastes keep the text to one line.
 */
#include "editor/ui/script_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using qlx::editor::RunKind;

namespace {

// The scanner sees one char per editor character; characters outside ASCII match no rule.
std::string ScannerText(const QString& text) {
  std::string out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    // NUL and every non-ASCII UTF-16 unit become 0x7f, so the string has exactly one byte per
    // editor character and scan offsets are editor offsets.
    out.push_back(u < 0x80 && u != 0 ? static_cast<char>(u) : '\x7f');
  }
  return out;
}

QString FirstLine(QString text) {
  // U+2029 is also matched because QTextDocument uses it between blocks, so "a+b\nc" and a copied
  // paragraph both cut to "a+b".
  static const QRegularExpression kLineBreak(QStringLiteral("[\r\n\u2029\u2028]"));
  const auto at = text.indexOf(kLineBreak);
  if (at >= 0) text.truncate(at);
  return text;
}

bool IsBreakKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QTextCharFormat FormatOf(const ScriptEdit::RunStyle& style) {
  QTextCharFormat format;
  format.setForeground(style.colour);
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  return format;
}

}  // namespace

FormulaHighlighter::FormulaHighlighter(QTextDocument* document,
                                       const qlx::editor::FormulaSyntax* syntax)
    : QSyntaxHighlighter(document), syntax_(syntax) {}

void FormulaHighlighter::highlightBlock(const QString& text) {
  // Every character starts plain; runs are half-open, so a run from 3 to 6 colours three
  // characters.
  setFormat(0, static_cast<int>(text.size()), FormatOf(ScriptEdit::PlainStyle()));
  for (const auto& run : syntax_->Scan(ScannerText(text)).runs)
    setFormat(run.start, run.end - run.start, FormatOf(ScriptEdit::StyleOf(run.kind)));
}

ScriptEdit::ScriptEdit(QWidget* parent)
    : QTextEdit(parent), syntax_(qlx::editor::MakeFormulaSyntax()) {
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setTabChangesFocus(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(10);
  font.setWeight(QFont::Normal);
  document()->setDefaultFont(font);
  setFont(font);
  document()->setDocumentMargin(2);

  // Tab stops every 0.2 inch, as a formula laid out with tabs expects.
  QTextOption option = document()->defaultTextOption();
  // At 96 logical DPI a tab stop falls every 19.2 pixels.
  option.setTabStopDistance(0.2 * logicalDpiX());
  option.setWrapMode(QTextOption::NoWrap);
  document()->setDefaultTextOption(option);

  QPalette colours = palette();
  colours.setColor(QPalette::Text, PlainStyle().colour);
  setPalette(colours);

  // The highlighter gets the address of syntax_, so SetSyntax's assignment reaches it without
  // building a new highlighter.
  highlighter_ = new FormulaHighlighter(document(), &syntax_);
  connect(document(), &QTextDocument::contentsChange, this, &ScriptEdit::OnContentsChange);
  // Fixed to the one-line height that sizeHint computes.
  setFixedHeight(sizeHint().height());
}

void ScriptEdit::SetSyntax(const qlx::editor::FormulaSyntax& syntax) {
  syntax_ = syntax;
  // characterCount counts the closing paragraph separator, so subtracting one spans exactly the
  // text.
  ColourTextRange(0, document()->characterCount() - 1);
}

void ScriptEdit::SetText(const QString& text) {
  setPlainText(FirstLine(text));
  ColourTextRange(0, document()->characterCount() - 1);
}

// Quoted text and numbers share a colour; constants are black like plain text, told apart only by
// bold.
ScriptEdit::RunStyle ScriptEdit::StyleOf(RunKind kind) {
  switch (kind) {
    case RunKind::Comment: return {QColor(0, 128, 0), false};
    case RunKind::Quoted: return {QColor(255, 0, 255), false};
    case RunKind::Number: return {QColor(255, 0, 255), false};
    case RunKind::Keyword: return {QColor(0, 0, 255), false};
    case RunKind::Constant: return {QColor(0, 0, 0), true};
  }
  return PlainStyle();
}

ScriptEdit::RunStyle ScriptEdit::StyleAt(int position) const {
  const QTextBlock block = document()->findBlock(position);
  const int offset = position - block.position();
  RunStyle style = PlainStyle();
  // Ranges are not exclusive and the loop does not stop, so a later range that covers the offset
  // overrides an earlier one.
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (offset >= range.start && offset < range.start + range.length) {
      if (range.format.hasProperty(QTextFormat::ForegroundBrush))
        style.colour = range.format.foreground().color();
      style.bold = range.format.fontWeight() > QFont::Normal;
    }
  }
  return style;
}

void ScriptEdit::OnContentsChange(int, int removed, int added) {
  // Own rewrites and undo or redo must not trigger another rewrite, and a signal with nothing
  // removed or added carries no new text.
  if (rewriting_ || undoing_ || (removed == 0 && added == 0)) return;
  // The editor holds one line, so the changed line is the whole text.
  RewriteWords(0, document()->characterCount() - 1);
}

void ScriptEdit::RewriteWords(int start, int end) {
  const int length = document()->characterCount() - 1;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  // An empty or reversed range, after clamping to the text, does nothing.
  if (start >= end) return;
  const QString text = toPlainText().mid(start, end - start);
  // Only the slice is scanned, so rewrite offsets are relative to start and are shifted by it
  // below.
  const qlx::editor::ScanResult scan = syntax_.Scan(ScannerText(text));
  if (scan.rewrites.empty()) return;

  rewriting_ = true;
  // The selection is saved and clamped so it can be put back after the edits move the cursor.
  const QTextCursor saved = textCursor();
  const int anchor = std::clamp(saved.anchor(), 0, length);
  const int position = std::clamp(saved.position(), 0, length);
  QTextCursor edit(document());
  // One edit block makes all rewrites a single undo step.
  edit.beginEditBlock();
  for (const auto& rewrite : scan.rewrites) {
    edit.setPosition(start + rewrite.start);
    // The selection is as long as the spelling, so the text length does not change and later
    // rewrite offsets and the saved selection stay valid.
    edit.setPosition(start + rewrite.start + static_cast<int>(rewrite.spelling.size()),
                     QTextCursor::KeepAnchor);
    edit.insertText(QString::fromStdString(rewrite.spelling));
  }
  edit.endEditBlock();
  QTextCursor restored(document());
  restored.setPosition(anchor);
  restored.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(restored);
  rewriting_ = false;
}

void ScriptEdit::ColourTextRange(int start, int end) {
  // Rewriting comes first so the colours match the final spelling.
  RewriteWords(start, end);
  highlighter_->rehighlight();
}

void ScriptEdit::UndoWithoutRewrite() {
  // The flag is raised only for the duration of undo, which is when OnContentsChange must skip its
  // rewrite.
  undoing_ = true;
  undo();
  undoing_ = false;
}

void ScriptEdit::RedoWithoutRewrite() {
  undoing_ = true;
  redo();
  undoing_ = false;
}

void ScriptEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The standard undo and redo actions are found by object name and rewired to the guarded
  // versions; the menu is owned here and deleted after the modal exec.
  QMenu* menu = createStandardContextMenu(event->pos());
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    if (name != QLatin1String("edit-undo") && name != QLatin1String("edit-redo")) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    if (name == QLatin1String("edit-undo"))
      connect(action, &QAction::triggered, this, &ScriptEdit::UndoWithoutRewrite);
    else
      connect(action, &QAction::triggered, this, &ScriptEdit::RedoWithoutRewrite);
  }
  menu->exec(event->globalPos());
  delete menu;
}

void ScriptEdit::keyPressEvent(QKeyEvent* event) {
  // Shortcuts are caught before QTextEdit applies its own undo or redo.
  if (event->matches(QKeySequence::Undo)) {
    UndoWithoutRewrite();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    RedoWithoutRewrite();
    event->accept();
    return;
  }
  if (IsBreakKey(event->key())) {
    // An ignored event goes on to the parent widget, so Enter never inserts a line.
    event->ignore();  // one line only
    return;
  }
  // Plain Tab inserts a tab; Ctrl+Tab is left to QTextEdit.
  if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ControlModifier)) {
    textCursor().insertText(QStringLiteral("\t"));
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

bool ScriptEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void ScriptEdit::insertFromMimeData(const QMimeData* source) {
  // Only the first line of pasted or dropped text is inserted.
  textCursor().insertText(FirstLine(source->text()));
}

int ScriptEdit::LineHeight() const { return QFontMetrics(document()->defaultFont()).lineSpacing(); }

QSize ScriptEdit::sizeHint() const {
  const int frame = 2 * frameWidth();
  const int margin = 2 * static_cast<int>(document()->documentMargin());
  // With a line spacing of 16, a frame of 1 and a margin of 2, the height is 16 + 2 + 4 + 2 = 24.
  return {QTextEdit::sizeHint().width(), LineHeight() + frame + margin + 2};
}

QSize ScriptEdit::minimumSizeHint() const { return {60, sizeHint().height()}; }
