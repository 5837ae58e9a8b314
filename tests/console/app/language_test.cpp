// The windows' language: which one a program starts in, the menu that remembers a choice in the
// console's own settings, and the translation files found beside the programs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>
#include <optional>
#include <sstream>

#include "console/main/main_window.h"
#include "console/ui/console_settings.h"
#include "platform/qt/interface_language.h"
#include "tests/console/app/window_fixture.h"
#include "tests/support/english_texts.h"
#include "tests/support/window_part.h"

namespace qlx::test {
namespace {

using platform::Language;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --lang beats QLX_LANG beats the saved choice; Chinese when nothing names one.
TEST(LanguageTest, CommandLineBeatsEnvironmentBeatsSavedChoice) {
  constexpr auto kEn = Language::English;
  constexpr auto kZh = Language::Chinese;
  const struct {
    std::optional<Language> commandLine;
    const char* environment;
    std::optional<Language> saved;
    Language chosen;
  } cases[] = {
      {std::nullopt, "", std::nullopt, kZh},
      {std::nullopt, "", kEn, kEn},
      {std::nullopt, "en", kZh, kEn},
      {std::nullopt, "EN", std::nullopt, kEn},
      {std::nullopt, "zh", kEn, kZh},
      {kZh, "en", kEn, kZh},
      {kEn, "zh", kZh, kEn},
      {std::nullopt, "klingon", kEn, kEn},  // an unknown value is skipped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ChooseLanguage(c.commandLine, QString::fromLatin1(c.environment), c.saved),
              c.chosen)
        << c.environment;
  }
}

TEST(LanguageTest, BothProgramsFindTheirTranslationBesideThem) {
  for (const char* program : {"qlx", "plotwick"}) {
    EXPECT_EQ(platform::TextInLanguage(QString::fromLatin1(program), Language::English,
                                       "qlx::ui::LanguageMenu", "语言"),
              "Language")
        << program;
  }
  EXPECT_EQ(platform::TextInLanguage("qlx", Language::Chinese, "qlx::ui::LanguageMenu", "语言"),
            "语言");
}

// The windows of this binary are Chinese, as qlx starts (window_test_main.cpp): Qt's own texts
// come from Qt's translation, so a message box's buttons and a file dialog speak Chinese too.
TEST(LanguageTest, QtsOwnDialogsSpeakChineseInTheChineseWindows) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("QLX"), QStringLiteral("文本"),
                  QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "是(Y)");
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "否(N)");
  // Qt's own file dialog (as on a desktop without a platform dialog).
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
  EXPECT_TRUE(HasChineseCharacter(lookIn)) << lookIn.toStdString();
  EXPECT_TRUE(labels.contains(lookIn)) << labels.join('|').toStdString();
}

class LanguageMenuTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment_;
};

// The menu's choice lands in QlxConsole.ini, never in SysConfig.ini, and the message says in
// the language chosen that it takes effect with the next start.
TEST_F(LanguageMenuTest, AChoiceIsSavedInTheConsolesOwnSettings) {
  ConsoleOnBus session(environment_);
  const MainWindow& window = session.Window();
  QAction* chinese = test::Part<QAction>(window, QStringLiteral("chineseLanguage"));
  QAction* english = test::Part<QAction>(window, QStringLiteral("englishLanguage"));
  EXPECT_EQ(test::Part<QMenu>(window, QStringLiteral("languageMenu"))->title(), "语言");
  EXPECT_TRUE(chinese->isChecked());
  environment_.messages.clear();

  english->trigger();
  EXPECT_TRUE(english->isChecked());
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::English);
  ASSERT_EQ(environment_.messages.size(), 1);
  EXPECT_EQ(environment_.messages[0],
            "The windows will be in English when the program starts again.");

  chinese->trigger();
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::Chinese);
  // Back to the language the windows show: nothing to say.
  EXPECT_EQ(environment_.messages.size(), 1);

  session.Window().close();
  EXPECT_EQ(ReadText(environment_.ConfigFile()).find("LANGUAGE"), std::string::npos);
  // The console's own settings written at the close keep the choice.
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::Chinese);
}

}  // namespace
}  // namespace qlx::test
