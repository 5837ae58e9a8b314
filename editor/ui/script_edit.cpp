#include "script_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using qlx::editor::RunKind;

namespace {

// The scanner sees one char per editor character; characters outside ASCII match no rule.
std::string ScannerText(const QString& text) {
  std::string out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    out.push_back(u < 0x80 && u != 0 ? static_cast<char>(u) : '\x7f');
  }
  return out;
}

bool IsBreakKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

CTWScriptEdit::CTWScriptEdit(QWidget* parent) : QTextEdit(parent), syntax_(qlx::editor::MakeFormulaSyntax()) {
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
  option.setTabStopDistance(0.2 * logicalDpiX());
  option.setWrapMode(QTextOption::NoWrap);
  document()->setDefaultTextOption(option);

  QTextCharFormat plain;
  plain.setForeground(PlainStyle().colour);
  plain.setFontWeight(QFont::Normal);
  setCurrentCharFormat(plain);

  connect(document(), &QTextDocument::contentsChange, this, &CTWScriptEdit::OnContentsChange);
  setFixedHeight(sizeHint().height());
}

void CTWScriptEdit::SetSyntax(const qlx::editor::FormulaSyntax& syntax) {
  syntax_ = syntax;
  ColourTextRange(0, document()->characterCount() - 1);
}

void CTWScriptEdit::SetText(const QString& text) {
  // A one-line editor keeps only the first line.
  QString line = text;
  const auto brk = line.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2029]")));
  if (brk >= 0) line.truncate(brk);
  setPlainText(line);
  ColourTextRange(0, document()->characterCount() - 1);
}

CTWScriptEdit::RunStyle CTWScriptEdit::StyleOf(RunKind kind) {
  switch (kind) {
    case RunKind::Comment: return {QColor(0, 128, 0), false};
    case RunKind::Quoted: return {QColor(255, 0, 255), false};
    case RunKind::Number: return {QColor(255, 0, 255), false};
    case RunKind::Keyword: return {QColor(0, 0, 255), false};
    case RunKind::Constant: return {QColor(0, 0, 0), true};
  }
  return PlainStyle();
}

void CTWScriptEdit::OnContentsChange(int, int, int) {
  if (colouring_) return;
  // The editor holds one line, so the changed line is the whole text.
  ColourTextRange(0, document()->characterCount() - 1);
}

bool CTWScriptEdit::RangeHasStyle(int start, int end, const RunStyle& style) const {
  const bool wantBold = style.bold;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int fs = fragment.position();
      const int fe = fs + fragment.length();
      if (fe <= start || fs >= end) continue;
      const QTextCharFormat format = fragment.charFormat();
      const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                              : QColor(0, 0, 0);
      const bool bold = format.fontWeight() > QFont::Normal;
      if (colour != style.colour || bold != wantBold) return false;
    }
  }
  return true;
}

void CTWScriptEdit::SetRunFormat(int start, int end, const RunStyle& style) {
  if (start >= end || RangeHasStyle(start, end, style)) return;
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  QTextCharFormat format;
  format.setForeground(style.colour);
  format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
  cursor.mergeCharFormat(format);
}

void CTWScriptEdit::ColourTextRange(int start, int end) {
  const int length = document()->characterCount() - 1;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start >= end) return;

  colouring_ = true;
  const QTextCursor saved = textCursor();
  const int anchor = std::clamp(saved.anchor(), 0, length);
  const int position = std::clamp(saved.position(), 0, length);

  const QString text = toPlainText().mid(start, end - start);
  const qlx::editor::ScanResult scan = syntax_.Scan(ScannerText(text));

  QTextCursor edit(document());
  edit.beginEditBlock();
  for (const auto& rewrite : scan.rewrites) {
    edit.setPosition(start + rewrite.start);
    edit.setPosition(start + rewrite.start + static_cast<int>(rewrite.spelling.size()), QTextCursor::KeepAnchor);
    const QTextCharFormat format = edit.charFormat();
    edit.insertText(QString::fromStdString(rewrite.spelling), format);
  }
  int mark = start;
  for (const auto& run : scan.runs) {
    SetRunFormat(mark, start + run.start, PlainStyle());
    SetRunFormat(start + run.start, start + run.end, StyleOf(run.kind));
    mark = start + run.end;
  }
  SetRunFormat(mark, end, PlainStyle());
  edit.endEditBlock();

  QTextCursor restored(document());
  restored.setPosition(anchor);
  restored.setPosition(position, QTextCursor::KeepAnchor);
  // Typing goes on in the colour of the text before the cursor; the next recolour fixes it anyway.
  setTextCursor(restored);
  colouring_ = false;
}

void CTWScriptEdit::keyPressEvent(QKeyEvent* event) {
  if (IsBreakKey(event->key())) {
    event->ignore();  // one line only
    return;
  }
  if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ControlModifier)) {
    textCursor().insertText(QStringLiteral("\t"));
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

bool CTWScriptEdit::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void CTWScriptEdit::insertFromMimeData(const QMimeData* source) {
  QString text = source->text();
  const auto brk = text.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2029]")));
  if (brk >= 0) text.truncate(brk);
  textCursor().insertText(text);
}

int CTWScriptEdit::LineHeight() const { return QFontMetrics(document()->defaultFont()).lineSpacing(); }

QSize CTWScriptEdit::sizeHint() const {
  const int frame = 2 * frameWidth();
  const int margin = 2 * static_cast<int>(document()->documentMargin());
  return {QTextEdit::sizeHint().width(), LineHeight() + frame + margin + 2};
}

QSize CTWScriptEdit::minimumSizeHint() const {
  return {60, sizeHint().height()};
}
