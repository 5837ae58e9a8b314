/*
 * Walks a window and its visible same-window children, collecting one line per problem: Chinese
 * characters in shown text, and text wider than the room its widget gives it. Problems builds a
 * Collector from the whole-cell rule and whether Chinese is allowed, checks the window title, then
 * hands each widget to Widget. Widget picks checks by widget kind and also walks the widget's
 * actions and menus. Text does the Chinese check and Fits the width check, and both append to the
 * shared problems list. The two public checks differ only in that flag, so the English check also
 * reports every cut text.
 */
#include "tests/support/english_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>

namespace qlx::test {

namespace {

// Without the '&' that marks a shortcut ("&&" stands for one '&').
QString Shown(QString text) {
  // The doubled ampersand is parked on a control character first, so removing the single ones
  // leaves it intact: "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save
  // & Quit".
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

QString Where(const QWidget* widget) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  // The class name, with '#' and the object name appended when one is set, so a problem line
  // points at one widget.
  if (!widget->objectName().isEmpty()) name += QLatin1Char('#') + widget->objectName();
  return name;
}

class Collector {
 public:
  // Keeps a reference to the rule, so the rule must outlive the collector; Problems holds it for
  // the whole walk.
  Collector(const WholeCellRule& whole, bool chineseAllowed)
      : whole_(whole), chineseAllowed_(chineseAllowed) {}

  QStringList problems;

  // With Chinese allowed this check does nothing, which is how CutTextProblems reports widths
  // only.
  void Text(const QString& where, const QString& text) {
    if (!chineseAllowed_ && HasChineseCharacter(text))
      problems << where + QStringLiteral(": Chinese text '") + text + '\'';
  }

  void Fits(const QString& where, const QString& text, const QFontMetrics& metrics, int room) {
    // Measured in the widget's own font; a text exactly as wide as its room passes.
    const int needed = metrics.horizontalAdvance(text);
    if (needed > room) {
      problems << where +
                      QStringLiteral(": '%1' needs %2 px, has %3").arg(text).arg(needed).arg(room);
    }
  }

  void Menu(const QString& where, const QList<QAction*>& actions) {
    for (const QAction* action : actions) {
      if (action->isSeparator()) continue;
      // Menu texts are checked for Chinese only, never measured. Each submenu is walked
      // recursively with its title added to the path, so a problem names the chain of menus it
      // sits in.
      Text(where + QStringLiteral(" > action"), Shown(action->text()));
      if (QMenu* sub = action->menu())
        Menu(where + QStringLiteral(" > ") + Shown(sub->title()), sub->actions());
    }
  }

  void Widget(QWidget* w) {
    const QString where = Where(w);
    if (auto* label = qobject_cast<QLabel*>(w)) {
      Text(where, label->text());
      // A label of several lines shows each on its own.
      if (!label->wordWrap()) {
        // Empty lines are skipped, and each line is measured against the label's contents
        // rectangle, its area inside frame and margins.
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
          if (!line.isEmpty())
            Fits(where, line, label->fontMetrics(), label->contentsRect().width());
        }
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // The shortcut marker is taken out before both checks because it is not drawn. A button with
      // no text is not measured.
      const QString shown = Shown(button->text());
      Text(where, shown);
      if (!shown.isEmpty()) Fits(where, shown, button->fontMetrics(), ButtonRoom(button));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      Text(where, group->title());
      // The title goes to the Chinese check as stored, but is measured without its shortcut
      // markers against the box's contents width.
      Fits(where, Shown(group->title()), group->fontMetrics(), group->contentsRect().width());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) {
        const QString shown = Shown(tabs->tabText(i));
        Text(where, shown);
        // The tab's own padding is the style's; the text must at least fit its tab.
        Fits(where, shown, tabs->fontMetrics(), tabs->tabRect(i).width());
      }
    } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
      Table(where, grid);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Combo entries and read-only text boxes are checked for Chinese only. Editable text boxes
      // hold what a user types and are skipped.
      for (int i = 0; i < combo->count(); ++i) Text(where, combo->itemText(i));
    } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
      if (edit->isReadOnly()) Text(where, edit->toPlainText());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      if (plain->isReadOnly()) Text(where, plain->toPlainText());
    } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      Menu(where, bar->actions());
    }
    // Context menus: the actions a widget carries, and those it owns for a menu of its own.
    if (!qobject_cast<QMenuBar*>(w)) {
      // Menu bars were walked above, so they are skipped here to keep their actions from being
      // reported twice.
      Menu(where + QStringLiteral(" (actions)"),
           w->actions() + w->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));
    }
  }

 private:
  // The room a button gives its text: the style's contents rectangle, less the indicator of a
  // check box or radio button.
  static int ButtonRoom(QAbstractButton* button) {
    // The option is filled from the button and its text so the style computes the same contents
    // rectangle it would draw with.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    // Check boxes and radio buttons take their own sub-element; any other button uses the
    // push-button contents.
    if (qobject_cast<QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button).width();
  }

  void Table(const QString& where, QTableWidget* grid) {
    const QFontMetrics metrics = grid->fontMetrics();
    // A cell's text has the grid's margin on both sides.
    const int margin =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    // Header text is measured against the section size less the header margin on both sides; a 100
    // px section with a margin of 4 leaves the text 92 px.
    const int headerMargin = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
      // A hidden header is skipped. Vertical header items are checked for Chinese only; only
      // horizontal sections are measured.
      if (header->isHidden()) continue;
      const bool horizontal = header->orientation() == Qt::Horizontal;
      for (int i = 0; i < header->count(); ++i) {
        const QTableWidgetItem* item =
            horizontal ? grid->horizontalHeaderItem(i) : grid->verticalHeaderItem(i);
        // A section with no item of its own is skipped.
        if (!item) continue;
        Text(where + QStringLiteral(" header"), item->text());
        if (horizontal) {
          Fits(where + QStringLiteral(" header"), item->text(), header->fontMetrics(),
               header->sectionSize(i) - headerMargin);
        }
      }
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
      for (int column = 0; column < grid->columnCount(); ++column) {
        const QTableWidgetItem* item = grid->item(row, column);
        // Missing and empty cells are skipped.
        if (!item || item->text().isEmpty()) continue;
        const QString cell = where + QStringLiteral(" cell %1,%2").arg(row).arg(column);
        // A cell is measured when it is not editable or when the rule names it. Its room is the
        // column width less the margins on both sides and, with the grid shown, one pixel: a 120
        // px column with a focus-frame margin of 2 gives 120 − 2×(2+1) − 1 = 113 px.
        Text(cell, item->text());
        // Fixed cells are the grid's titles; what a user types may scroll.
        if (!(item->flags() & Qt::ItemIsEditable) || (whole_ && whole_(grid, row, column))) {
          // The grid line takes a pixel of the column.
          Fits(cell, item->text(), metrics,
               grid->columnWidth(column) - margin - (grid->showGrid() ? 1 : 0));
        }
      }
    }
  }

  // An empty rule names no cell, since it is tested before it is called.
  const WholeCellRule& whole_;
  bool chineseAllowed_;
};

QStringList Problems(QWidget* window, const WholeCellRule& whole, bool chineseAllowed) {
  Collector collector(whole, chineseAllowed);
  collector.Text(Where(window) + QStringLiteral(" title"), window->windowTitle());
  collector.Widget(window);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    // Windows of their own (a child window, a menu) are looked at as such.
    if (child->window() != window || !child->isVisibleTo(window)) continue;
    // findChildren reaches every depth, so nested widgets are all handed over here and Widget
    // itself does not recurse. A child in a window of its own, or one hidden from this window's
    // view, is skipped.
    collector.Widget(child);
  }
  // One line per problem, in walk order: the title first, then the window, then its children.
  return collector.problems;
}

}  // namespace

// Each UTF-16 unit is tested on its own, so characters beyond the basic plane arrive as surrogate
// halves and match none of the ranges.
bool HasChineseCharacter(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // CJK ideographs, their punctuation and full-width forms.
    if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) ||
        (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

// Same walk for both checks: this one flags Chinese text, while CutTextProblems lets it pass and
// reports widths only.
QStringList EnglishTextProblems(QWidget* window, const WholeCellRule& whole) {
  return Problems(window, whole, false);
}

QStringList CutTextProblems(QWidget* window, const WholeCellRule& whole) {
  return Problems(window, whole, true);
}

}  // namespace qlx::test
