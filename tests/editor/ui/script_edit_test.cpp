/*
 * Tests ScriptEdit, the one-line formula editor that recolours its text and rewrites keyword and
 * constant spellings, both while the user types and when code sets the text. StyleMap turns each
 * character's colour and weight into one letter, so a line's colouring compares as a string. The
 * tests type with QTest key events, so rewriting and recolouring happen as they would for real
 * typing. They also check the cursor, Tab and Enter, SetText and setPlainText, and undo and redo.
 */
#include "editor/ui/script_edit.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "editor/ui/equation_page.h"
#include "tests/editor/ui/editor_parts.h"

namespace {

// One letter per character: k keyword (blue), c constant (bold black), n number or quoted text
// (magenta), p plain (black).
std::string StyleMap(const ScriptEdit& edit) {
  std::string map;
  // characterCount counts the document's final paragraph separator, so one less is the number of
  // visible characters.
  const int n = edit.document()->characterCount() - 1;
  for (int i = 0; i < n; ++i) {
    const ScriptEdit::RunStyle s = edit.StyleAt(i);
    // Any colour and weight pair outside the four known styles maps to '?', so an unexpected style
    // fails the comparison.
    if (s.colour == QColor(0, 0, 255) && !s.bold)
      map += 'k';
    else if (s.colour == QColor(0, 0, 0) && s.bold)
      map += 'c';
    else if (s.colour == QColor(255, 0, 255) && !s.bold)
      map += 'n';
    else if (s.colour == QColor(0, 0, 0) && !s.bold)
      map += 'p';
    else
      map += '?';
  }
  return map;
}

// An EquationPage starts its formula edit with the same formula the scan tests use. Operators,
// brackets and the variable x stay plain.
TEST(ScriptEdit, InitialFormulaColours) {
  EquationPage page;
  const ScriptEdit& edit = *qlx::test::FormulaEdit(page);
  EXPECT_EQ(edit.Text(), QStringLiteral("30000*sin(2*pi*x/10000)"));
  //                               30000*sin(2*pi*x/10000)
  EXPECT_EQ(StyleMap(edit), std::string("nnnnnpkkkpnpccpppnnnnnp"));
}

TEST(ScriptEdit, TypingRewritesAndColours) {
  struct Case {
    const char* typed;
    const char* text;
    const char* styles;
  };
  // "Sinh" becomes the keyword "sinh", not "sin" followed by h. The "x2" in "2.5e3+x2" stays
  // plain. Quoted text takes the number colour.
  const Case cases[] = {
      {"SIN(X)", "sin(X)", "kkkppp"},     {"PI*2", "pi*2", "ccpn"},
      {"Sinh(x)", "sinh(x)", "kkkkppp"},  {"2.5e3+x2", "2.5e3+x2", "nnnnnppp"},
      {"\"ab\"+1", "\"ab\"+1", "nnnnpn"},
  };
  // Each case gets a fresh editor, so no text or undo history carries over from the one before.
  for (const Case& c : cases) {
    ScriptEdit edit;
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.Text(), QString::fromLatin1(c.text)) << c.typed;
    EXPECT_EQ(StyleMap(edit), std::string(c.styles)) << c.typed;
  }
}

TEST(ScriptEdit, CursorStaysWhereTheUserTypes) {
  ScriptEdit edit;
  edit.show();
  // Rewriting "COS" to "cos" leaves the cursor at 3, after the word, so "(x)" is typed after it.
  QTest::keyClicks(&edit, QStringLiteral("COS"));
  EXPECT_EQ(edit.textCursor().position(), 3);
  QTest::keyClicks(&edit, QStringLiteral("(x)"));
  EXPECT_EQ(edit.Text(), QStringLiteral("cos(x)"));
  // A word that grows out of the keyword list goes back to plain.
  edit.SetText(QStringLiteral("sin"));
  QTextCursor cursor = edit.textCursor();
  cursor.movePosition(QTextCursor::End);
  edit.setTextCursor(cursor);
  QTest::keyClicks(&edit, QStringLiteral("q"));
  EXPECT_EQ(StyleMap(edit), std::string("pppp"));
}

TEST(ScriptEdit, TabIsInsertedAndEnterIsNot) {
  ScriptEdit edit;
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("x"));
  // Tab goes into the text, while Return is dropped, so the text stays on one line: "x\t1".
  QTest::keyClick(&edit, Qt::Key_Tab);
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClicks(&edit, QStringLiteral("1"));
  EXPECT_EQ(edit.Text(), QStringLiteral("x\t1"));
}

// SetText rewrites spellings just as typing does, and the inherited setPlainText still recolours.
TEST(ScriptEdit, TextSetFromCodeIsRecoloured) {
  ScriptEdit edit;
  edit.SetText(QStringLiteral("ABS(PI)"));
  EXPECT_EQ(edit.Text(), QStringLiteral("abs(pi)"));
  EXPECT_EQ(StyleMap(edit), std::string("kkkpccp"));
  edit.setPlainText(QStringLiteral("e+10"));
  EXPECT_EQ(StyleMap(edit), std::string("cpnn"));
  // A second line never gets in.
  edit.SetText(QStringLiteral("x\ny"));
  EXPECT_EQ(edit.Text(), QStringLiteral("x"));
}

}  // namespace

namespace {

TEST(ScriptEdit, UndoGetsBackToEmpty) {
  ScriptEdit edit;
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("SIN(PI)"));
  ASSERT_EQ(edit.Text(), QStringLiteral("sin(pi)"));
  QStringList seen;
  // Undo runs at most 20 times, so a history that never empties cannot hang the test; seen records
  // each step's text for the failure message.
  for (int i = 0; i < 20 && !edit.Text().isEmpty(); ++i) {
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    seen << edit.Text();
  }
  EXPECT_TRUE(edit.Text().isEmpty()) << seen.join(QStringLiteral(" | ")).toStdString();
  // Redo ends at the rewritten "sin(pi)", not at the keys as typed.
  for (int i = 0; i < 20 && edit.document()->isRedoAvailable(); ++i)
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit.Text(), QStringLiteral("sin(pi)"));
}

}  // namespace
