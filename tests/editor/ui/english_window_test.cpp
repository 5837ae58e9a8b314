// plotwick's windows in English: this binary runs with plotwick's English translation installed.
// Every window, built for real and shown offscreen, is walked widget by widget.
#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/ui/mode_select_dialog.h"
#include "editor/ui/plotwick_window.h"
#include "platform/qt/interface_language.h"
#include "tests/editor/ui/editor_parts.h"
#include "tests/support/english_texts.h"
#include "widgets/program/about_dialog.h"

namespace {

void ExpectEnglish(QWidget* window, const char* name) {
  const QStringList problems = qlx::test::EnglishTextProblems(window);
  EXPECT_TRUE(problems.isEmpty()) << name << ":\n" << problems.join('\n').toStdString();
}

// The walk finds what it looks for: a text left in Chinese and a text wider than its room, also
// deep in a layout and in a menu; hidden widgets and tooltips are left alone.
TEST(EnglishEditorWindows, TheWalkFindsChineseAndCutTexts) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* group = new QGroupBox(QStringLiteral("Group"), &window);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel(QStringLiteral("未翻译"), group));
  auto* narrow = new QPushButton(QStringLiteral("A button text far wider than its button"), group);
  narrow->setFixedWidth(40);
  groupLayout->addWidget(narrow);
  auto* hidden = new QLabel(QStringLiteral("隐藏"), group);
  hidden->hide();
  auto* tipped = new QLabel(QStringLiteral("Fine"), group);
  tipped->setToolTip(QStringLiteral("提示"));
  groupLayout->addWidget(tipped);
  layout->addWidget(group);
  auto* bar = new QMenuBar(&window);
  bar->addMenu(QStringLiteral("Menu"))->addAction(QStringLiteral("菜单项"));
  layout->setMenuBar(bar);
  window.show();

  const QStringList problems = qlx::test::EnglishTextProblems(&window);
  const QString all = problems.join('\n');
  EXPECT_EQ(problems.size(), 3) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("未翻译"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("菜单项"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("far wider"))) << all.toStdString();
  // The walk of either language: only the cut text.
  const QStringList cut = qlx::test::CutTextProblems(&window);
  ASSERT_EQ(cut.size(), 1) << cut.join('\n').toStdString();
  EXPECT_TRUE(cut[0].contains(QStringLiteral("far wider"))) << cut[0].toStdString();
}

// What the window itself says of a failure is English; the engine names the fault after it.
TEST(EnglishEditorWindows, FailuresAreExplainedInEnglish) {
  PlotwickWindow window;
  QStringList errors;
  PlotwickHooks hooks = PlotwickHooks::Dialogs();
  hooks.showError = [&errors](QWidget*, const QString& text) { errors << text; };
  window.SetHooks(hooks);
  qlx::test::FormulaEdit(window)->SetText(QStringLiteral("1/(x-x)"));
  window.DrawTrajectory();
  window.findChild<QLineEdit*>(QStringLiteral("countEdit"))->setText(QStringLiteral("100000000"));
  window.DrawTrajectory();
  ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The draw failed: Divide by zero")))
      << errors[0].toStdString();
  EXPECT_EQ(
      errors[1],
      QStringLiteral("The point count 100000000 is more than 10000000, the most a draw makes."));
}

TEST(EnglishEditorWindows, TheTranslationIsInstalled) {
  EXPECT_EQ(qlx::platform::CurrentLanguage(), qlx::platform::Language::English);
}

TEST(EnglishEditorWindows, EveryWindowShowsEnglishThatFits) {
  PlotwickWindow window;
  window.show();
  window.DrawTrajectory();
  ExpectEnglish(&window, "editor, function page");
  window.findChild<QTabWidget*>(QStringLiteral("pageTabs"))->setCurrentIndex(1);
  ExpectEnglish(&window, "editor, key-point page");

  ModeSelectDialog mode(&window);
  mode.show();
  ExpectEnglish(&mode, "motion mode dialog");
  AboutDialog about(qlx::ui::Program::Plotwick, &window);
  about.show();
  ExpectEnglish(&about, "about box");
}

}  // namespace
