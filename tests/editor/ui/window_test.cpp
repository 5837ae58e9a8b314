/*
 * Drives the whole PlotwickWindow: drawing from a formula or from key points into the position,
 * velocity and acceleration plots; opening and saving trajectory files; keys; resizing; and the
 * about box. It also covers the helpers that render or save the plots as pictures and that
 * screenshot the editor. The Editor fixture installs hooks in place of the window's dialogs. A
 * test sets mode and savePath before an action, then reads the recorded errors, warnings and call
 * counts. Results come from Samples() and from the first curve of each plot, which is found by
 * object name.
 */
#include "editor/ui/plotwick_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "editor/ui/editor_run.h"
#include "editor/ui/equation_page.h"
#include "editor/ui/key_point_page.h"
#include "editor/ui/plot_image.h"
#include "editor/ui/script_edit.h"
#include "platform/atomic_file.h"
#include "qlx_version.h"
#include "tests/editor/ui/editor_parts.h"
#include "widgets/curve/curve_plot.h"
#include "widgets/program/about_dialog.h"

namespace {

using qlx::test::FormulaEdit;
using qlx::test::KeyPointGrid;

// The window's plot by index: 0 position, 1 velocity, 2 acceleration.
CurvePlot* PlotOf(const PlotwickWindow& window, int index) {
  // index must be 0, 1 or 2; kNames is indexed without a check.
  static const char* const kNames[3] = {"posPlot", "velPlot", "accPlot"};
  return window.findChild<CurvePlot*>(QString::fromLatin1(kNames[index]));
}

// The window with its dialogs answered by the test.
struct Editor {
  PlotwickWindow window;
  // The answer to the motion-mode question: 1 is relative, 2 is absolute, and std::nullopt is a
  // cancelled dialog.
  std::optional<int> mode = 1;
  // The answer to the save-path question; the tests clear it to stand for a cancelled file dialog.
  QString savePath;
  QStringList errors;
  QStringList warnings;
  // These counters record how often each question or box would have been shown.
  int modeAsked = 0;
  int pathAsked = 0;
  int aboutShown = 0;

  // Hooks are set before the window is shown, and so before any action can reach a dialog.
  Editor() {
    PlotwickHooks hooks;
    hooks.askMotionMode = [this](QWidget*) {
      ++modeAsked;
      return mode;
    };
    hooks.askSavePath = [this](QWidget*) {
      ++pathAsked;
      return savePath;
    };
    hooks.showError = [this](QWidget*, const QString& text) { errors << text; };
    hooks.showWarning = [this](QWidget*, const QString& text) { warnings << text; };
    hooks.showAbout = [this](QWidget*) { ++aboutShown; };
    window.SetHooks(hooks);
    window.show();
  }

  // Tab 1 is the key-point page.
  void UseKeyPoints() {
    window.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->setCurrentIndex(1);
  }
  void Draw() {
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("drawButton")), Qt::LeftButton);
  }
  // at(0) throws if the plot holds no curve; only the first curve is read.
  const qlx::Curve& Curve(int plot) { return *PlotOf(window, plot)->curves.at(0); }
};

// If the file cannot be opened, the failure is recorded but empty bytes are still returned, so the
// comparison that follows fails too.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

TEST(EditorWindow, StartsOnTheFunctionPageWithHundredAndHundred) {
  Editor editor;
  PlotwickWindow& w = editor.window;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Plotwick"));
  EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->count(), 2);
  EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->tabText(0),
            QStringLiteral("典型函数"));
  EXPECT_EQ(w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->tabText(1),
            QStringLiteral("插值"));
  EXPECT_TRUE(w.findChild<EquationPage*>(QStringLiteral("equationPage"))->isVisible());
  EXPECT_FALSE(w.findChild<KeyPointPage*>(QStringLiteral("keyPointPage"))->isVisible());
  // The period and the count both start at "100".
  EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("periodEdit"))->text(), QStringLiteral("100"));
  EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("countEdit"))->text(), QStringLiteral("100"));
  EXPECT_EQ(w.findChild<QPushButton*>(QStringLiteral("drawButton"))->text(),
            QStringLiteral("Draw"));
  const QList<QAction*> menus = w.menuBar()->actions();
  ASSERT_FALSE(menus.isEmpty());
  EXPECT_EQ(menus[0]->text(), QStringLiteral("文件"));
  ASSERT_NE(menus[0]->menu(), nullptr);
  ASSERT_EQ(menus[0]->menu()->actions().size(), 1);
  EXPECT_EQ(menus[0]->menu()->actions()[0]->text(), QStringLiteral("save"));
  // Switching tabs hides one page and shows the other.
  w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->setCurrentIndex(1);
  EXPECT_FALSE(w.findChild<EquationPage*>(QStringLiteral("equationPage"))->isVisible());
  EXPECT_TRUE(w.findChild<KeyPointPage*>(QStringLiteral("keyPointPage"))->isVisible());
}

TEST(EditorWindow, PlotsShowWholeLabelsOnAlignedTimeAxes) {
  // The initial formula swings from -30000 to 30000: its position labels need a wider margin
  // than the written 50 pixels, and the other two plots follow, so their grids line up.
  Editor editor;
  editor.Draw();
  std::set<int> lefts, rights;
  for (int i = 0; i < 3; ++i) {
    CurvePlot* plot = PlotOf(editor.window, i);
    // Render runs before plotRect and the tick labels are read, so they reflect the current curve.
    plot->Render();
    lefts.insert(plot->plotRect.left);
    rights.insert(plot->plotRect.right);
    const QRect client = plot->ClientRect();
    for (const CurvePlot::TickLabel& label : plot->PaintedTickLabels())
      EXPECT_TRUE(client.contains(label.cell)) << i << ": " << label.text.toStdString();
  }
  // One distinct left edge and one distinct right edge mean all three plots share their margins.
  EXPECT_EQ(lefts.size(), 1u);
  EXPECT_EQ(rights.size(), 1u);
  EXPECT_GT(*lefts.begin(), 49);
  bool negativeShown = false;
  for (const CurvePlot::TickLabel& label : PlotOf(editor.window, 0)->PaintedTickLabels())
    negativeShown |= label.text == QStringLiteral("-30999.99");
  EXPECT_TRUE(negativeShown);
}

// Return, Enter and Escape go to the two edits, the draw button and the window itself, while the
// key-point page is selected.
TEST(EditorWindow, EnterDrawsNothingAndEscapeClosesNothing) {
  Editor editor;
  editor.UseKeyPoints();
  PlotwickWindow& w = editor.window;
  for (QWidget* target :
       {static_cast<QWidget*>(w.findChild<QLineEdit*>(QStringLiteral("periodEdit"))),
        static_cast<QWidget*>(w.findChild<QLineEdit*>(QStringLiteral("countEdit"))),
        static_cast<QWidget*>(w.findChild<QPushButton*>(QStringLiteral("drawButton"))),
        static_cast<QWidget*>(&w)}) {
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter);
    QTest::keyClick(target, Qt::Key_Escape);
  }
  QTest::keyClick(FormulaEdit(w), Qt::Key_Escape);
  // No draw happened and the window is still open.
  EXPECT_TRUE(w.Samples().positions.empty());
  EXPECT_TRUE(w.isVisible());
  // Space still presses the focused button.
  w.findChild<QPushButton*>(QStringLiteral("drawButton"))->setFocus();
  // Space draws the default 100 key-point samples.
  QTest::keyClick(w.findChild<QPushButton*>(QStringLiteral("drawButton")), Qt::Key_Space);
  EXPECT_EQ(w.Samples().positions.size(), 100u);
}

TEST(EditorWindow, DrawsTheInitialFormulaHundredTimes) {
  Editor editor;
  editor.Draw();
  const PlotwickWindow& w = editor.window;
  ASSERT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
  ASSERT_EQ(w.Samples().positions.size(), 100u);
  ASSERT_EQ(w.Samples().velocities.size(), 100u);
  // Sample i lies at x = i × period, so x runs 0, 100, …, 9900.
  EXPECT_FLOAT_EQ(w.Samples().positions[0], 0.0f);
  // 18.85 is the formula's slope at x = 0, 30000 × 2π / 10000 ≈ 18.8496. The difference to the
  // next sample divided by the period, 1883.72 / 100 ≈ 18.84, lies outside the tolerance.
  EXPECT_NEAR(w.Samples().velocities[0], 18.85f, 0.01f);
  // At x = 100: 30000 × sin(2π × 100 / 10000) ≈ 1883.72.
  EXPECT_NEAR(w.Samples().positions[1], 1883.72f, 0.01f);
  // At x = 2500 the sine is at its peak, so the position is 30000.
  EXPECT_FLOAT_EQ(w.Samples().positions[25], 30000.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(editor.Curve(i).xValues.size(), 100u) << i;
    EXPECT_FLOAT_EQ(editor.Curve(i).xValues.back(), 9900.0f) << i;
  }
  EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("drawButton"))->isEnabled());
}

// A draw the engine rejects gives one error and leaves the draw button enabled.
TEST(EditorWindow, FormulaTheEngineRejectsIsReported) {
  Editor editor;
  FormulaEdit(editor.window)->SetText(QStringLiteral("1/(x-x)"));
  editor.Draw();
  ASSERT_EQ(editor.errors.size(), 1);
  EXPECT_TRUE(editor.errors[0].contains(QStringLiteral("Divide by zero")))
      << editor.errors[0].toStdString();
  EXPECT_TRUE(editor.window.findChild<QPushButton*>(QStringLiteral("drawButton"))->isEnabled());
  // With a count of 3, 10*x at x = 0, 100 and 200 gives 0, 1000 and 2000; the error list stays at
  // one.
  FormulaEdit(editor.window)->SetText(QStringLiteral("10*x"));
  editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("3"));
  editor.Draw();
  EXPECT_EQ(editor.errors.size(), 1);
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{0, 1000, 2000}));
}

TEST(EditorWindow, FormulaEndingInAnOperatorDrawsAndWarns) {
  Editor editor;
  editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("3"));
  FormulaEdit(editor.window)->SetText(QStringLiteral("10*x+ "));
  editor.Draw();
  EXPECT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{0, 1000, 2000}));  // as 10*x+0
  ASSERT_EQ(editor.warnings.size(), 1);
  // Character positions count from 1, so '+' is the fifth character of "10*x+ ".
  EXPECT_EQ(editor.warnings[0],
            QStringLiteral("函数以运算符“+”结尾（第5个字符）：缺少的运算数按0计算。"));

  // When the draw fails as well, the warning goes with the error.
  FormulaEdit(editor.window)->SetText(QStringLiteral("x/"));
  // In "x/" the '/' is character 2, and the missing operand, taken as 0, divides by zero.
  editor.Draw();
  ASSERT_EQ(editor.errors.size(), 1);
  const QString& error = editor.errors[0];
  // The window's own words lead; the engine's name of the fault follows as it says it.
  EXPECT_TRUE(error.startsWith(
      QStringLiteral("绘制失败：Divide by zero at t = 0 ms: \"/\" at character 2 divides by 0")))
      << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("缺少的运算数按0计算。"))) << error.toStdString();
  EXPECT_EQ(editor.warnings.size(), 1);

  // A clean draw adds no warning.
  FormulaEdit(editor.window)->SetText(QStringLiteral("10*x"));
  editor.Draw();
  EXPECT_EQ(editor.warnings.size(), 1);
}

// Drawn as written, with a word: an empty formula, a period of 0, a negative period.
TEST(EditorWindow, InputsThatDrawAsWrittenAreNamed) {
  // Each case uses a count of 2. A blank formula gives 0 and 0. A period of 0 puts both points at
  // t = 0, so 10*x gives 0 twice. A period of -100 puts them at -0 and -100, giving -0 and -1000.
  const struct {
    const char* formula;
    const char* period;
    std::vector<float> positions;
    QString warning;
  } cases[] = {
      {" ", "100", {0, 0}, QStringLiteral("函数为空：每个位置都是0。")},
      {"10*x", "0", {0, 0}, QStringLiteral("周期为0：所有点都在t = 0 ms，轨迹静止不动。")},
      {"10*x",
       "-100",
       {-0.0f, -1000},
       QStringLiteral(
           "周期为负（-100 ms）：点从0开始沿时间倒退，第一个点（t = -0）处为0的位置写作-0。")},
  };
  for (const auto& c : cases) {
    // A fresh Editor per case, so that the warning list holds only this case's warning.
    Editor editor;
    editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("2"));
    editor.window.findChild<QLineEdit*>(QStringLiteral("periodEdit"))
        ->setText(QString::fromLatin1(c.period));
    FormulaEdit(editor.window)->SetText(QString::fromLatin1(c.formula));
    editor.Draw();
    EXPECT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
    EXPECT_EQ(editor.window.Samples().positions, c.positions) << c.formula << " " << c.period;
    EXPECT_EQ(editor.warnings, QStringList{c.warning});
  }
}

// A count beyond the limit is refused before anything is drawn.
TEST(EditorWindow, CountBeyondTheLimitIsRefused) {
  // The count is refused before anything is drawn, so no samples exist and the draw button stays
  // enabled.
  Editor editor;
  editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))
      ->setText(QStringLiteral("100000000"));
  editor.Draw();
  EXPECT_EQ(editor.errors,
            QStringList{QStringLiteral("点数100000000超过一次绘制最多生成的10000000个点。")});
  EXPECT_TRUE(editor.window.Samples().positions.empty());
  EXPECT_TRUE(editor.window.findChild<QPushButton*>(QStringLiteral("drawButton"))->isEnabled());
}

TEST(EditorWindow, DrawsKeyPointsIntoTheThreePlots) {
  Editor editor;
  editor.UseKeyPoints();
  editor.Draw();
  const PlotwickWindow& w = editor.window;
  EXPECT_TRUE(editor.errors.isEmpty());
  ASSERT_EQ(w.Samples().positions.size(), 100u);
  // With period 100, sample 5 is at t = 500, halfway between key points (0, 0) and (1000, 10000),
  // so the position is 5000. The slope is 10000 / 1000 = 10 per ms.
  EXPECT_FLOAT_EQ(w.Samples().positions[5], 5000.0f);
  EXPECT_FLOAT_EQ(w.Samples().velocities[5], 10.0f);
  EXPECT_EQ(editor.Curve(0).name, "pos");
  EXPECT_EQ(editor.Curve(1).name, "vel");
  EXPECT_EQ(editor.Curve(2).name, "acc");
  EXPECT_EQ(editor.Curve(0).xValues.size(), 6u);   // the linear method plots the key points
  EXPECT_EQ(editor.Curve(1).xValues.size(), 11u);  // and a velocity staircase
  // Every plot's ranges include zero.
  EXPECT_FLOAT_EQ(PlotOf(w, 0)->xMin, 0.0f);
  EXPECT_LE(PlotOf(w, 2)->yMin, 0.0f);
  EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("drawButton"))->isEnabled());
}

// A key point whose text is no number still draws, as the number it starts with ("abc" as 0),
// and a warning names the cells.
TEST(EditorWindow, KeyPointsThatAreNoNumbersDrawAndWarn) {
  Editor editor;
  editor.UseKeyPoints();
  editor.Draw();
  EXPECT_TRUE(editor.warnings.isEmpty()) << editor.warnings.join(' ').toStdString();
  const std::vector<float> clean = editor.window.Samples().positions;
  QTableWidget* grid = KeyPointGrid(editor.window);
  // Row 2 is Y and row 1 is X: "abc" makes point 2's Y read 0, and "3000x" makes point 3's X read
  // 3000.
  grid->item(2, 2)->setText(QStringLiteral("abc"));
  grid->item(1, 3)->setText(QStringLiteral("3000x"));
  editor.Draw();
  EXPECT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
  ASSERT_EQ(editor.warnings.size(), 1);
  EXPECT_EQ(editor.warnings[0],
            QStringLiteral("插值表中有不是数字的文本，已按其开头的数字（没有数字时为0）绘制：第2点"
                           "的Y（“abc”）、第3点的X（“3000x”）。"));
  ASSERT_EQ(editor.window.Samples().positions.size(), clean.size());
  // Sample 10 is at t = 1000, point 2's X, so its position is the new Y of 0.
  EXPECT_FLOAT_EQ(editor.window.Samples().positions[10], 0.0f) << "key point 2 at y = 0";
  EXPECT_NE(editor.window.Samples().positions, clean);
  // Numbers written with blanks, a sign, a fraction or an exponent are numbers.
  grid->item(2, 2)->setText(QStringLiteral(" +1e4 "));
  // " +1e4 " reads 10000 and "3000.0" reads 3000, the values the cells had before, so the samples
  // match the clean draw and no warning is added.
  grid->item(1, 3)->setText(QStringLiteral("3000.0"));
  editor.Draw();
  EXPECT_EQ(editor.warnings.size(), 1);
  EXPECT_EQ(editor.window.Samples().positions, clean);
}

// plotwick FILE: the file's trajectory in the plots, its positions as the user says they are
// meant; "save" then writes it again.
TEST(EditorWindow, OpensASpeedPositionFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.txt"));
  std::ofstream(path.toStdString(), std::ios::binary) << "3;100\r\n10;1\r\n5;2\r\n-3;abc\r\n";
  Editor editor;
  editor.window.OpenTrajectoryFile(path);
  EXPECT_EQ(editor.modeAsked, 1);
  EXPECT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
  // Relative positions add up: 10, then 10 + 5 = 15, then 15 − 3 = 12.
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{10, 15, 12}));  // relative
  EXPECT_EQ(editor.window.Samples().velocities, (std::vector<float>{1, 2, 0}));
  EXPECT_EQ(editor.Curve(0).xValues, (std::vector<float>{0, 100, 200}));
  EXPECT_EQ(editor.Curve(0).yValues, (std::vector<float>{10, 15, 12}));
  // Acceleration is the velocity change over the period: (2 − 1) / 100 = 0.01, (0 − 2) / 100 =
  // −0.02, and the last is 0.
  EXPECT_EQ(editor.Curve(2).yValues, (std::vector<float>{0.01f, -0.02f, 0}));
  EXPECT_EQ(editor.window.windowTitle(), QStringLiteral("t.txt - Plotwick"));
  EXPECT_EQ(editor.window.findChild<QLineEdit*>(QStringLiteral("periodEdit"))->text(), "100");
  EXPECT_EQ(editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->text(), "3");
  ASSERT_EQ(editor.warnings.size(), 1);
  EXPECT_EQ(
      editor.warnings[0],
      QStringLiteral("t.txt中有不是数字的文本：第4行（共1行）。每个值已按其开头的数字读取（没有"
                     "数字时为0）。"));

  // Saved as absolute positions.
  editor.mode = 2;
  // Saving in mode 2 writes the summed positions 10, 15 and 12 under the same header.
  editor.savePath = dir.filePath(QStringLiteral("abs.txt"));
  editor.window.SaveTrajectory();
  EXPECT_EQ(ReadFile(editor.savePath), QByteArray("3;100\r\n10;1\r\n15;2\r\n12;0\r\n"));
  // Opened as absolute, the positions are the column itself.
  editor.window.OpenTrajectoryFile(path);
  // In mode 2 the file's column is taken as it stands: 10, 5 and −3.
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{10, 5, -3}));

  // Cancelled: nothing changes. Not there, or no trajectory: said so.
  editor.mode = std::nullopt;
  // The mode answer is cancel, so the samples stay as they were.
  editor.window.OpenTrajectoryFile(editor.savePath);
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{10, 5, -3}));
  // Both of the next two files are reported as errors while the mode answer is still cancel.
  editor.window.OpenTrajectoryFile(dir.filePath(QStringLiteral("missing.txt")));
  std::ofstream(dir.filePath(QStringLiteral("empty.txt")).toStdString()) << "3;100\r\n";
  editor.window.OpenTrajectoryFile(dir.filePath(QStringLiteral("empty.txt")));
  ASSERT_EQ(editor.errors.size(), 2);
  EXPECT_TRUE(editor.errors[0].startsWith(QStringLiteral("无法打开轨迹文件：cannot read ")))
      << editor.errors[0].toStdString();
  EXPECT_TRUE(editor.errors[1].endsWith(QStringLiteral("empty.txt has no points")));
  EXPECT_EQ(editor.window.Samples().positions, (std::vector<float>{10, 5, -3}));
}

TEST(EditorWindow, EmptyKeyPointGridDrawsEmptyPlots) {
  // Six removals empty the table, and the draw then succeeds with no samples and an empty curve in
  // each plot.
  Editor editor;
  editor.UseKeyPoints();
  editor.Draw();
  for (int i = 0; i < 6; ++i)
    editor.window.findChild<KeyPointPage*>(QStringLiteral("keyPointPage"))->RemoveKeyPoint();
  editor.Draw();
  EXPECT_TRUE(editor.errors.isEmpty());
  EXPECT_TRUE(editor.window.Samples().positions.empty());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor.Curve(i).xValues.empty());
}

TEST(EditorWindow, FailedDrawShowsTheReasonAndStaysUsable) {
  Editor editor;
  editor.UseKeyPoints();
  // Five removals leave one key point.
  for (int i = 0; i < 5; ++i)
    editor.window.findChild<KeyPointPage*>(QStringLiteral("keyPointPage"))->RemoveKeyPoint();
  editor.Draw();  // the linear method needs two key points
  ASSERT_EQ(editor.errors.size(), 1);
  EXPECT_FALSE(editor.errors[0].isEmpty());
  EXPECT_TRUE(editor.window.findChild<QPushButton*>(QStringLiteral("drawButton"))->isEnabled());
  EXPECT_TRUE(editor.window.Samples().positions.empty());
  EXPECT_EQ(editor.Curve(0).xValues.size(), 1u);  // the key point plotted before the failure
  // The new point's X is set to 1000, and its empty Y reads 0, so two points draw again with 100
  // samples and no new error.
  editor.window.findChild<KeyPointPage*>(QStringLiteral("keyPointPage"))->AddKeyPoint();
  KeyPointGrid(editor.window)->item(1, 2)->setText(QStringLiteral("1000"));
  editor.Draw();
  EXPECT_EQ(editor.errors.size(), 1);
  EXPECT_EQ(editor.window.Samples().positions.size(), 100u);
}

TEST(EditorWindow, SavesInEitherMotionMode) {
  // The key points with a count of 3 give positions 0, 1000 and 2000 at speed 10. Mode 1 writes
  // the differences 0, 1000 and 1000; mode 2 writes the positions themselves.
  QTemporaryDir dir;
  struct Case {
    int mode;
    const char* expected;
  };
  const Case cases[] = {
      {1, "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n"},
      {2, "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n"},
  };
  for (const Case& c : cases) {
    Editor editor;
    editor.UseKeyPoints();
    editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("3"));
    editor.Draw();
    editor.mode = c.mode;
    editor.savePath = dir.filePath(QStringLiteral("mode%1.txt").arg(c.mode));
    editor.window.findChild<QAction*>(QStringLiteral("saveAction"))->trigger();
    EXPECT_TRUE(editor.errors.isEmpty()) << editor.errors.join(' ').toStdString();
    EXPECT_EQ(ReadFile(editor.savePath), QByteArray(c.expected)) << c.mode;
  }
}

TEST(EditorWindow, SaveHeaderCountsThePointsWritten) {
  // The period edit's text goes into the header as it reads at save time; the count edit's
  // text only when it still says how many points the last draw made.
  const struct {
    // "abc" and "5" do not match the 2 points drawn, so the header gets 2. " 2" still reads 2 and
    // is written as typed, blank included.
    const char* countAtSave;
    const char* header;
  } cases[] = {{"abc", "2;100.0\r\n"}, {"5", "2;100.0\r\n"}, {" 2", " 2;100.0\r\n"}};
  QTemporaryDir dir;
  for (const auto& c : cases) {
    Editor editor;
    editor.UseKeyPoints();
    editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("2"));
    editor.Draw();
    editor.window.findChild<QLineEdit*>(QStringLiteral("countEdit"))
        ->setText(QString::fromUtf8(c.countAtSave));
    editor.window.findChild<QLineEdit*>(QStringLiteral("periodEdit"))
        ->setText(QStringLiteral("100.0"));
    editor.mode = 2;
    editor.savePath = dir.filePath(QStringLiteral("t.txt"));
    editor.window.SaveTrajectory();
    EXPECT_EQ(ReadFile(editor.savePath), QByteArray(c.header) + "0;10\r\n1000;10\r\n")
        << c.countAtSave;
  }
}

TEST(EditorWindow, SaveBeforeAnyDraw) {
  QTemporaryDir dir;
  {
    // Relative mode with nothing drawn gives one error, no path question and no file.
    Editor editor;  // relative: refused before a file is asked for
    editor.savePath = dir.filePath(QStringLiteral("rel.txt"));
    editor.window.SaveTrajectory();
    EXPECT_EQ(editor.errors.size(), 1);
    EXPECT_EQ(editor.pathAsked, 0);
    EXPECT_FALSE(QFile::exists(editor.savePath));
  }
  {
    // Absolute mode with nothing drawn writes a header with a count of 0.
    Editor editor;  // absolute: the header alone
    editor.mode = 2;
    editor.savePath = dir.filePath(QStringLiteral("abs.txt"));
    editor.window.SaveTrajectory();
    EXPECT_TRUE(editor.errors.isEmpty());
    EXPECT_EQ(ReadFile(editor.savePath), QByteArray("0;100\r\n"));  // no points written
  }
  {
    // A cancelled mode question stops before the path question; an empty path is asked for once
    // and gives no error.
    Editor editor;  // cancelled mode dialog or file dialog: nothing happens
    editor.mode = std::nullopt;
    editor.window.SaveTrajectory();
    EXPECT_EQ(editor.pathAsked, 0);
    editor.mode = 2;
    editor.savePath.clear();
    editor.window.SaveTrajectory();
    EXPECT_EQ(editor.pathAsked, 1);
    EXPECT_TRUE(editor.errors.isEmpty());
  }
}

TEST(EditorWindow, GridCellEditorKeepsEnter) {
  Editor editor;
  editor.UseKeyPoints();
  QTableWidget* grid = KeyPointGrid(editor.window);
  grid->setCurrentCell(1, 2);
  grid->editItem(grid->item(1, 2));
  auto* line = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  QWidget* cellEditor = line;
  line->setText(QStringLiteral("1500"));
  // Return in the cell editor commits the edit, even though the window's own Enter handling draws
  // nothing.
  QTest::keyClick(cellEditor, Qt::Key_Return);
  QApplication::processEvents();  // the grid commits a cell edit from its event queue
  EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("1500"));
}

TEST(EditorWindow, PlotsKeepTheirShareWhenResized) {
  Editor editor;
  PlotwickWindow& w = editor.window;
  // Both sizes are laid out with processEvents before heights are read.
  w.resize(640, 660);
  QApplication::processEvents();
  const int plotBefore = PlotOf(w, 0)->height();
  const int tabsBefore = w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->height();
  w.resize(900, 1200);
  QApplication::processEvents();
  // Going from 660 to 1200 high, both the plots and the tabs grow by more than half, and the three
  // plots stay equal in height.
  EXPECT_GT(PlotOf(w, 0)->height(), plotBefore * 3 / 2);
  EXPECT_GT(w.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->height(), tabsBefore * 3 / 2);
  EXPECT_EQ(PlotOf(w, 0)->height(), PlotOf(w, 2)->height());
  EXPECT_GT(PlotOf(w, 0)->width(), 850);
}

TEST(EditorWindow, AboutBox) {
  Editor editor;
  // The action goes through the showAbout hook; a real AboutDialog is built separately to check
  // its texts.
  editor.window.findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
  EXPECT_EQ(editor.aboutShown, 1);
  AboutDialog about(qlx::ui::Program::Plotwick);
  EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Plotwick"));
  QStringList texts;
  for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
  // The project's version, in the written form "Plotwick 1.0 版".
  EXPECT_TRUE(texts.contains(QStringLiteral("Plotwick %1 版").arg(QLatin1String(qlx::kVersion))));
  QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->text(), QStringLiteral("确定"));
}

}  // namespace

namespace {

// Counts pixels that are strongly blue (blue above 200, red and green below 80) in the rectangle,
// both edges included, as a sign that a curve was drawn there.
int BlueIn(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++n;
    }
  return n;
}

TEST(PlotImage, StacksTheThreePlots) {
  qlx::GeneratedTrajectory trajectory;
  trajectory.pos = {{0, 0}, {1000, 10000}, {3000, -5000}};
  trajectory.vel = {{0, 10}, {1000, 10}, {1000, -7.5f}, {3000, -7.5f}};
  trajectory.acc = {{0, 0}, {3000, 0}};
  // Three 600 × 150 plots stacked give a 600 × 450 picture, and each 150-pixel band must hold over
  // 100 blue pixels.
  const QImage image = RenderTrajectoryPlots(trajectory, 600, 150);
  EXPECT_EQ(image.size(), QSize(600, 450));
  for (int i = 0; i < 3; ++i) EXPECT_GT(BlueIn(image, QRect(0, i * 150, 600, 150)), 100) << i;

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plots.png"));
  SaveTrajectoryPlotsPng(trajectory, path);
  // The saved picture is 800 × 660 whatever the trajectory.
  EXPECT_EQ(QImage(path).size(), QSize(800, 660));
  EXPECT_THROW(
      SaveTrajectoryPlotsPng(trajectory, dir.filePath(QStringLiteral("no/such/dir/p.png"))),
      std::runtime_error);

  // An existing picture is replaced only by a whole new one, written beside it first; a link
  // planted at that temporary name is neither opened nor followed.
  const std::filesystem::path victim =
      QFile::encodeName(dir.filePath(QStringLiteral("victim"))).toStdString();
  std::ofstream(victim) << "precious";
  // The link is made at the temporary name the next save of path will use.
  const std::filesystem::path planted =
      qlx::platform::NextTemporaryPath(QFile::encodeName(path).toStdString());
  std::filesystem::create_symlink(victim, planted);
  // One more point, so the second save writes a new picture over the existing file.
  trajectory.pos.push_back({4000, 0});
  SaveTrajectoryPlotsPng(trajectory, path);
  EXPECT_EQ(QImage(path).size(), QSize(800, 660));
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  std::ifstream kept(victim);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "precious");
}

}  // namespace

namespace {

TEST(EditorScreenshot, SavesTheWindowWithTheInitialFormulaDrawn) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("editor.png"));
  // A return of 0 means the screenshot was written.
  EXPECT_EQ(SaveEditorScreenshot(*qobject_cast<QApplication*>(QCoreApplication::instance()), path),
            0);
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 600);
  // The lower half of the screenshot must hold over 500 blue pixels.
  EXPECT_GT(BlueIn(image, QRect(0, image.height() / 2, image.width(), image.height() / 2)), 500);
}

}  // namespace
