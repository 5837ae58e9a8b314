// plotwick's windows in English: this binary runs with plotwick's English translation installed.
// Every window, built for real and shown offscreen, is walked widget by widget.
#include <QTabWidget>
#include <gtest/gtest.h>

#include "about_dialog.h"
#include "english_texts.h"
#include "interface_language.h"
#include "mode_select_dialog.h"
#include "plotwick_window.h"

namespace {

void ExpectEnglish(QWidget* window, const char* name) {
  const QStringList problems = qlx::test::EnglishTextProblems(window);
  EXPECT_TRUE(problems.isEmpty()) << name << ":\n" << problems.join('\n').toStdString();
}

TEST(EnglishEditorWindows, TheTranslationIsInstalled) {
  EXPECT_EQ(qlx::platform::CurrentLanguage(), qlx::platform::Language::English);
}

TEST(EnglishEditorWindows, EveryWindowShowsEnglishThatFits) {
  CPlotwickDlg window;
  window.show();
  window.DrawTrajectory();
  ExpectEnglish(&window, "editor, function page");
  window.Tabs()->setCurrentIndex(1);
  ExpectEnglish(&window, "editor, key-point page");

  CModeSelectDlg mode(&window);
  mode.show();
  ExpectEnglish(&mode, "motion mode dialog");
  CAboutDlg about(&window);
  about.show();
  ExpectEnglish(&about, "about box");
}

}  // namespace
