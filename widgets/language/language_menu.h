// The menu "语言" of both programs: 中文 or English, saved in the program's own settings file.
// The windows take the new language when the program starts again; a message says so in the
// language chosen.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

#include "platform/qt/interface_language.h"

class QAction;
class QMenu;
class QMenuBar;

namespace qlx::ui {

class LanguageMenu : public QObject {
  Q_OBJECT
 public:
  // Adds the menu ("languageMenu", entries "chineseLanguage" and "englishLanguage") to `menuBar`,
  // its entry for the current language checked. `tell` shows the message after a change.
  LanguageMenu(QMenuBar* menuBar, const QString& program, std::filesystem::path settingsFile,
               std::function<void(const QString& text)> tell);

  // What choosing the entry does: saves the choice and says when it takes effect.
  void Choose(platform::Language language);

 private:
  QAction* Action(platform::Language language) const;

  QAction* chinese_ = nullptr;
  QAction* english_ = nullptr;
  QString program_;
  std::filesystem::path settingsFile_;
  std::function<void(const QString& text)> tell_;
};

}  // namespace qlx::ui
