/*
 * Adds an exclusive two-entry language menu, parented to the menu bar, with the running language
 * checked. Choosing an entry saves it to the settings file. If the saved language differs from the
 * running one, a message in that language goes out through the caller's callback.
 */
#include "widgets/language/language_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace qlx::ui {

using platform::Language;

LanguageMenu::LanguageMenu(QMenuBar* menuBar, const QString& program,
                           std::filesystem::path settingsFile,
                           std::function<void(const QString& text)> tell)
    : QObject(menuBar),
      program_(program),
      settingsFile_(std::move(settingsFile)),
      tell_(std::move(tell)) {
  QMenu* menu = menuBar->addMenu(tr("语言"));
  setObjectName(QStringLiteral("languageChoice"));
  menu->setObjectName(QStringLiteral("languageMenu"));
  // The group is exclusive by default and keeps one entry checked; it is owned by the menu.
  auto* group = new QActionGroup(menu);
  chinese_ = menu->addAction(tr("中文"));
  chinese_->setObjectName(QStringLiteral("chineseLanguage"));
  english_ = menu->addAction(QStringLiteral("English"));
  english_->setObjectName(QStringLiteral("englishLanguage"));
  for (QAction* entry : {chinese_, english_}) {
    entry->setCheckable(true);
    group->addAction(entry);
  }
  // Action maps every language other than English to the Chinese entry.
  Action(platform::CurrentLanguage())->setChecked(true);
  connect(chinese_, &QAction::triggered, this, [this] { Choose(Language::Chinese); });
  connect(english_, &QAction::triggered, this, [this] { Choose(Language::English); });
}

QAction* LanguageMenu::Action(Language language) const {
  return language == Language::English ? english_ : chinese_;
}

void LanguageMenu::Choose(Language language) {
  Action(language)->setChecked(true);
  // On a failed save only the error naming the file is shown, though the check mark has already
  // moved.
  if (!platform::SaveLanguage(settingsFile_, language)) {
    tell_(tr("无法保存语言设置：%1").arg(QString::fromStdString(settingsFile_.string())));
    return;
  }
  // Re-choosing the running language saves it but says nothing.
  if (language == platform::CurrentLanguage()) return;
  // Said in the language chosen, which the windows do not show yet.
  const char* note = language == Language::English
                         ? QT_TR_NOOP("界面语言将在程序重新启动后改为英文。")
                         : QT_TR_NOOP("界面语言将在程序重新启动后改为中文。");
  tell_(platform::TextInLanguage(program_, language, "qlx::ui::LanguageMenu", note));
}

}  // namespace qlx::ui
