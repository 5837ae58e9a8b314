/*
 * Chooses, installs and remembers the interface language. ChooseLanguage ranks the command line,
 * QLX_LANG and the saved choice, which SavedLanguage and SaveLanguage keep in the settings file
 * under INTERFACE/LANGUAGE. InstallLanguage loads Qt's own translation and, for English, the
 * program's translation, then records the language in a file-wide variable that CurrentLanguage
 * reports. TextInLanguage loads a translation afresh for one text and leaves the installed
 * translators alone.
 */
#include "platform/qt/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/profile.h"

namespace qlx::platform {

namespace {

constexpr std::string_view kSection = "INTERFACE";
constexpr std::string_view kLanguageKey = "LANGUAGE";

// Starts as Chinese and changes only when InstallLanguage succeeds.
Language current = Language::Chinese;

QString TranslationFile(const QString& program, Language language) {
  // For program "qlx" and English this gives "qlx_en"; QTranslator::load adds the .qm suffix when
  // it looks the file up.
  return program + QLatin1Char('_') + QLatin1String(LanguageCode(language));
}

std::unique_ptr<QTranslator> LoadTranslation(const QString& program, Language language) {
  auto translator = std::make_unique<QTranslator>();
  // Returns null rather than an empty translator, so a caller can tell a missing file from a
  // loaded one.
  if (!translator->load(TranslationFile(program, language), TranslationsDirectory()))
    return nullptr;
  return translator;
}

// Qt's own texts (the buttons of message boxes, the file dialogs, the context menus of edits)
// are English unless Qt's translation is loaded: Debian ships it in qt6-translations-l10n.
QLocale QtLocale(Language language) {
  return language == Language::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                       : QLocale(QLocale::Chinese, QLocale::China);
}

}  // namespace

std::optional<Language> LanguageFromCode(std::string_view code) {
  std::string lower(code);
  // Goes through unsigned char so that tolower gets a valid argument; "EN" and "En" both become
  // "en".
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "zh") return Language::Chinese;
  if (lower == "en") return Language::English;
  return std::nullopt;
}

const char* LanguageCode(Language language) { return language == Language::English ? "en" : "zh"; }

Language ChooseLanguage(std::optional<Language> commandLine, const QString& environment,
                        std::optional<Language> saved) {
  if (commandLine) return *commandLine;
  if (!environment.isEmpty()) {
    // An unknown QLX_LANG value does not stop the choice: after the warning it falls through to
    // the saved language.
    if (const auto chosen = LanguageFromCode(environment.toStdString())) return *chosen;
    std::fprintf(stderr, "QLX_LANG=%s is not a language of the windows (zh or en); ignored\n",
                 qPrintable(environment));
  }
  return saved.value_or(Language::Chinese);
}

std::optional<Language> SavedLanguage(const std::filesystem::path& settingsFile) {
  return LanguageFromCode(ReadProfileString(settingsFile, kSection, kLanguageKey, ""));
}

bool SaveLanguage(const std::filesystem::path& settingsFile, Language language) {
  std::error_code error;
  // The folder is made first so the settings file has a parent; the result returned is
  // WriteProfileString's alone.
  std::filesystem::create_directories(settingsFile.parent_path(), error);
  return WriteProfileString(settingsFile, kSection, kLanguageKey, LanguageCode(language));
}

QString TranslationsDirectory() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/" QLX_TRANSLATIONS_FROM_BIN);
}

QString QtTranslationsDirectory() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtLanguage(QCoreApplication& application, Language language) {
  if (language == Language::English) return true;  // Qt's texts are English
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QtLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QtTranslationsDirectory())) {
    std::fprintf(stderr,
                 "%s: Qt's %s translation (qtbase_%s.qm) is not in %s; Qt's own dialogs stay "
                 "English (Debian: install qt6-translations-l10n)\n",
                 qPrintable(QCoreApplication::applicationName()),
                 qPrintable(QLocale::languageToString(QtLocale(language).language())),
                 qPrintable(QtLocale(language).name()), qPrintable(QtTranslationsDirectory()));
    return false;
  }
  // The application becomes the translator's parent and owner, and release hands the pointer over
  // so unique_ptr does not delete it as well.
  translator->setParent(&application);
  application.installTranslator(translator.release());
  return true;
}

bool InstallLanguage(QCoreApplication& application, const QString& program, Language language) {
  // Qt's translation is tried for every language and its result ignored, so a missing qtbase file
  // only warns and the program's own translation is still loaded.
  InstallQtLanguage(application, language);
  // Chinese is the text of the source, so no program translation is loaded and the call succeeds.
  if (language == Language::Chinese) {
    current = language;
    return true;
  }
  std::unique_ptr<QTranslator> translator = LoadTranslation(program, language);
  if (!translator) {
    std::fprintf(stderr, "%s: no %s.qm in %s; the windows stay Chinese\n", qPrintable(program),
                 qPrintable(TranslationFile(program, language)),
                 qPrintable(TranslationsDirectory()));
    return false;
  }
  translator->setParent(&application);
  application.installTranslator(translator.release());
  current = language;
  return true;
}

Language CurrentLanguage() { return current; }

QString TextInLanguage(const QString& program, Language language, const char* context,
                       const char* source) {
  if (language != Language::Chinese) {
    // Builds a fresh translator on each call and drops it afterwards, so the installed translators
    // and CurrentLanguage stay as they were.
    if (const auto translator = LoadTranslation(program, language)) {
      const QString text = translator->translate(context, source);
      // An empty result means the translation has no entry for this text, so the source is
      // returned instead.
      if (!text.isEmpty()) return text;
    }
  }
  return QString::fromUtf8(source);
}

}  // namespace qlx::platform
