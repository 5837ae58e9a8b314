/*
 * Tests three editor pages through their widgets: EquationPage's hint text, KeyPointPage's table
 * of key points with its add and remove buttons and its method list, and ModeSelectDialog's choice
 * of motion mode. Widgets are found by object name with Part, and the table with KeyPointGrid. The
 * tests drive them with QTest clicks or direct calls. The table has a title column and then one
 * column per key point, with rows for the index, X and Y.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "editor/ui/equation_page.h"
#include "editor/ui/key_point_page.h"
#include "editor/ui/mode_select_dialog.h"
#include "tests/editor/ui/editor_parts.h"
#include "tests/support/window_part.h"

namespace {

using qlx::test::KeyPointGrid;
using qlx::test::Part;

QString Cell(const KeyPointPage& page, int row, int column) {
  const QTableWidgetItem* item = KeyPointGrid(page)->item(row, column);
  return item ? item->text() : QStringLiteral("<none>");
}

// ReadKeyPoints runs first, so that Xs and Ys hold what the cells say now, not what they said at
// the last read.
std::vector<std::pair<float, float>> Points(KeyPointPage& page) {
  page.ReadKeyPoints();
  std::vector<std::pair<float, float>> out;
  for (std::size_t i = 0; i < page.Xs().size(); ++i) out.emplace_back(page.Xs()[i], page.Ys()[i]);
  return out;
}

using Pts = std::vector<std::pair<float, float>>;

TEST(EquationPage, HintIsTheSixLines) {
  const QString hint = EquationPage::HintText();
  // Each hint line ends in "\r\n", so after splitting on '\n' each piece keeps its trailing '\r'.
  const QStringList lines = hint.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 7);  // six lines and the empty rest after the last line end
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("asec,acosec,acot\r")));
  EXPECT_EQ(lines[1],
            QStringLiteral("asinh,acosh,atanh,asech,acosech,acoth,sqrt,log10,log,ln,sign,abs\r"));
  EXPECT_EQ(lines[2], QStringLiteral("支持运算符：+\t-\t*\t/\t^(乘方)\r"));
  EXPECT_EQ(lines[3], QStringLiteral("支持的常量：e = 2.7182818284590452353602874713527  pi = "
                                     "3.1415926535897932384626433832795\r"));
  EXPECT_EQ(lines[4],
            QStringLiteral("举例：10*x^3+8*x^2+5*x+11 是一个一元三次多项式，在输入框输入即可\t"));
  EXPECT_EQ(lines[5], QStringLiteral("生成的点数越多，计算时间越长\r"));
  EXPECT_TRUE(lines[6].isEmpty());
}

// Seven columns are the title column plus six key points. Key points are numbered from 1, so
// column 6 shows "6".
TEST(KeyPointPage, StartsWithSixKeyPoints) {
  KeyPointPage page;
  const QTableWidget* grid = KeyPointGrid(page);
  EXPECT_EQ(page.ColumnCount(), 7);
  EXPECT_EQ(grid->columnCount(), 7);
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Cell(page, 0, 0), QStringLiteral("序号"));
  EXPECT_EQ(Cell(page, 1, 0), QStringLiteral("X"));
  EXPECT_EQ(Cell(page, 2, 0), QStringLiteral("Y"));
  EXPECT_EQ(Cell(page, 0, 6), QStringLiteral("6"));
  // Starting cells hold integer text such as "1000"; the decimal form appears only once a button
  // rewrites the table.
  EXPECT_EQ(Cell(page, 1, 2), QStringLiteral("1000"));
  EXPECT_EQ(
      Points(page),
      (Pts{{0, 0}, {1000, 10000}, {3000, 10000}, {5000, -10000}, {7000, -10000}, {10000, 0}}));
  // The method list has three entries, and index 0 is selected at the start.
  const QComboBox* methods = Part<QComboBox>(page, QStringLiteral("methodCombo"));
  EXPECT_EQ(methods->count(), 3);
  EXPECT_EQ(methods->itemText(1), QStringLiteral("三次B样条插值"));
  EXPECT_EQ(page.MethodIndex(), 0);

  // Titles are read-only and coloured; key-point cells are editable.
  EXPECT_FALSE(grid->item(0, 3)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(grid->item(2, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(grid->item(2, 3)->flags() & Qt::ItemIsEditable);
  // The title column and the index row have different background colours.
  EXPECT_EQ(grid->item(1, 0)->background().color(), QColor(200, 200, 240));
  EXPECT_EQ(grid->item(0, 0)->background().color(), QColor(160, 160, 160));
}

// Adding a point rewrites every existing cell with one decimal ("1000" becomes "1000.0") and
// appends column 7 with empty X and Y cells, which read as (0, 0).
TEST(KeyPointPage, PlusAddsAnEmptyColumnAndRewritesWithOneDecimal) {
  KeyPointPage page;
  QPushButton* plus = Part<QPushButton>(page, QStringLiteral("addPoint"));
  QTest::mouseClick(plus, Qt::LeftButton);
  EXPECT_EQ(KeyPointGrid(page)->columnCount(), 8);
  EXPECT_EQ(Cell(page, 1, 2), QStringLiteral("1000.0"));
  EXPECT_EQ(Cell(page, 2, 4), QStringLiteral("-10000.0"));
  EXPECT_EQ(Cell(page, 0, 7), QStringLiteral("7"));
  EXPECT_EQ(Cell(page, 1, 7), QString());
  EXPECT_EQ(Points(page).back(), (std::pair<float, float>{0, 0}));
  QTest::mouseClick(plus, Qt::LeftButton);
  // The second click rewrites the cells that were empty as "0.0", and column 8 is the new empty
  // one.
  EXPECT_EQ(Cell(page, 1, 7), QStringLiteral("0.0"));
  EXPECT_EQ(Cell(page, 2, 7), QStringLiteral("0.0"));
  EXPECT_EQ(Cell(page, 1, 8), QString());
}

// Removing drops the last column and rewrites the remaining cells with one decimal.
TEST(KeyPointPage, MinusDropsTheLastKeyPointDownToNone) {
  KeyPointPage page;
  QPushButton* minus = Part<QPushButton>(page, QStringLiteral("removePoint"));
  QTest::mouseClick(minus, Qt::LeftButton);
  EXPECT_EQ(Points(page),
            (Pts{{0, 0}, {1000, 10000}, {3000, 10000}, {5000, -10000}, {7000, -10000}}));
  EXPECT_EQ(Cell(page, 1, 5), QStringLiteral("7000.0"));
  // Five points are left but eight more clicks come, so the last three find only the title column,
  // which stays.
  for (int i = 0; i < 8; ++i) QTest::mouseClick(minus, Qt::LeftButton);
  EXPECT_EQ(page.ColumnCount(), 1);
  EXPECT_EQ(KeyPointGrid(page)->columnCount(), 1);
  EXPECT_TRUE(Points(page).empty());
  EXPECT_EQ(Cell(page, 1, 0), QStringLiteral("X"));
}

// Each cell reads as the number it starts with: "12abc" gives 12, "abc" and empty give 0, and "
// -2.5e2x" skips its blanks and gives -250.
TEST(KeyPointPage, CellTextsReadAsLeadingNumbers) {
  KeyPointPage page;
  QTableWidget* grid = KeyPointGrid(page);
  grid->item(1, 1)->setText(QStringLiteral("12abc"));
  grid->item(2, 1)->setText(QStringLiteral("abc"));
  grid->item(1, 2)->setText(QStringLiteral("  -2.5e2x"));
  grid->item(2, 2)->setText(QString());
  const Pts points = Points(page);
  EXPECT_EQ(points[0], (std::pair<float, float>{12, 0}));
  EXPECT_EQ(points[1], (std::pair<float, float>{-250, 0}));
}

TEST(KeyPointPage, TenColumnsOrMoreScroll) {
  KeyPointPage page;
  // The page gets a size and is shown, so that the column widths are laid out.
  page.resize(500, 150);
  page.show();
  const QTableWidget* grid = KeyPointGrid(page);
  // Seven columns plus three is ten, and at ten the columns take a fixed width of 60 and rows a
  // height of 27.
  for (int i = 0; i < 3; ++i) page.AddKeyPoint();
  EXPECT_EQ(grid->columnCount(), 10);
  EXPECT_EQ(grid->columnWidth(4), 60);
  EXPECT_EQ(grid->rowHeight(1), 27);
  page.RemoveKeyPoint();
  // Back under ten, the columns share the grid's width again.
  EXPECT_NE(grid->columnWidth(4), 60);
}

// Neither radio button starts checked, yet accepting with OK alone reports kRelative.
TEST(ModeSelectDialog, OkAloneMeansRelative) {
  ModeSelectDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("运动模式选择"));
  EXPECT_FALSE(Part<QRadioButton>(dialog, QStringLiteral("relativeMode"))->isChecked());
  EXPECT_FALSE(Part<QRadioButton>(dialog, QStringLiteral("absoluteMode"))->isChecked());
  dialog.show();
  QTest::mouseClick(Part<QPushButton>(dialog, QStringLiteral("okButton")), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.MotionMode(), ModeSelectDialog::kRelative);
}

// Each click switches the mode at once, without OK.
TEST(ModeSelectDialog, RadioButtonsChooseTheMode) {
  ModeSelectDialog dialog;
  dialog.show();
  Part<QRadioButton>(dialog, QStringLiteral("absoluteMode"))->click();
  EXPECT_EQ(dialog.MotionMode(), ModeSelectDialog::kAbsolute);
  Part<QRadioButton>(dialog, QStringLiteral("relativeMode"))->click();
  EXPECT_EQ(dialog.MotionMode(), ModeSelectDialog::kRelative);
  // Escape rejects the dialog.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
