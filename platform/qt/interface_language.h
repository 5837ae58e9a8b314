// The language of the windows: Chinese (the texts as written in the source) or English (a
// translation file installed with the programs).
#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string_view>

class QCoreApplication;

namespace qlx::platform {

enum class Language { Chinese, English };

// "zh" or "en" (any case); nothing for another text.
std::optional<Language> LanguageFromCode(std::string_view code);
const char* LanguageCode(Language language);

// The language a program starts in: --lang beats QLX_LANG beats the choice saved from the
// menu; Chinese when none names one. `environment` is QLX_LANG's value (empty when unset); an
// unknown value there is skipped with a warning on stderr.
Language ChooseLanguage(std::optional<Language> commandLine, const QString& environment,
                        std::optional<Language> saved);

// The choice saved from the Language menu in a program's own settings file (section
// INTERFACE, key LANGUAGE).
std::optional<Language> SavedLanguage(const std::filesystem::path& settingsFile);
bool SaveLanguage(const std::filesystem::path& settingsFile, Language language);

// Where the translation files are: at the same place relative to the program in the build
// tree as in an installed tree.
QString TranslationsDirectory();

// Where Qt's own translations are (Debian: /usr/share/qt6/translations).
QString QtTranslationsDirectory();

// Makes Qt's own texts (message box buttons, file dialogs, edit menus) speak `language`: Qt's
// translation for Chinese, nothing for English. False, with a warning on stderr, when Qt's
// translation is not installed; those texts then stay English.
bool InstallQtLanguage(QCoreApplication& application, Language language);

// Makes `program`'s translation ("qlx" or "plotwick") the application's for `language`, so
// that every window built afterwards shows it, and Qt's own texts with it (InstallQtLanguage).
// Chinese needs no translation of the program. False, with a warning on stderr, when the
// program's file is missing; the windows then stay Chinese.
bool InstallLanguage(QCoreApplication& application, const QString& program, Language language);

// The language the windows were last set to (Chinese until InstallLanguage succeeds).
Language CurrentLanguage();

// `source` of `context` as `program`'s translation for `language` has it, without changing
// the application's language (the source itself for Chinese or a missing translation).
QString TextInLanguage(const QString& program, Language language, const char* context,
                       const char* source);

}  // namespace qlx::platform
