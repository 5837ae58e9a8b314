// The windows' language: which one a program starts in, the menu that remembers a choice in the
// console's own settings, and the translation files found beside the programs.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <fstream>
#include <optional>
#include <sstream>

#include "console/main/main_window.h"
#include "console/ui/console_settings.h"
#include "platform/qt/interface_language.h"
#include "tests/console/app/window_fixture.h"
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
  constexpr auto en = Language::English;
  constexpr auto zh = Language::Chinese;
  const struct {
    std::optional<Language> commandLine;
    const char* environment;
    std::optional<Language> saved;
    Language chosen;
  } cases[] = {
      {std::nullopt, "", std::nullopt, zh},
      {std::nullopt, "", en, en},
      {std::nullopt, "en", zh, en},
      {std::nullopt, "EN", std::nullopt, en},
      {std::nullopt, "zh", en, zh},
      {zh, "en", en, zh},
      {en, "zh", zh, en},
      {std::nullopt, "klingon", en, en},  // an unknown value is skipped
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

class LanguageMenuTest : public ::testing::Test {
 protected:
  ConsoleEnvironment environment;
};

// The menu's choice lands in QlxConsole.ini, never in SysConfig.ini, and the message says in
// the language chosen that it takes effect with the next start.
TEST_F(LanguageMenuTest, AChoiceIsSavedInTheConsolesOwnSettings) {
  ConsoleOnBus session(environment);
  const MainWindow& window = session.Window();
  QAction* chinese = test::Part<QAction>(window, QStringLiteral("chineseLanguage"));
  QAction* english = test::Part<QAction>(window, QStringLiteral("englishLanguage"));
  EXPECT_EQ(test::Part<QMenu>(window, QStringLiteral("languageMenu"))->title(), "语言");
  EXPECT_TRUE(chinese->isChecked());
  environment.messages.clear();

  english->trigger();
  EXPECT_TRUE(english->isChecked());
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::English);
  ASSERT_EQ(environment.messages.size(), 1);
  EXPECT_EQ(environment.messages[0],
            "The windows will be in English when the program starts again.");

  chinese->trigger();
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::Chinese);
  // Back to the language the windows show: nothing to say.
  EXPECT_EQ(environment.messages.size(), 1);

  session.Window().close();
  EXPECT_EQ(ReadText(environment.ConfigFile()).find("LANGUAGE"), std::string::npos);
  // The console's own settings written at the close keep the choice.
  EXPECT_EQ(platform::SavedLanguage(ConsoleSettingsPath()), Language::Chinese);
}

}  // namespace
}  // namespace qlx::test
