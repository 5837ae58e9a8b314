// Checks a window shown in English: no Chinese character left in what it shows, and no text
// wider than the place its widget gives it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class QTableWidget;

namespace qlx::test {

// True for an editable grid cell whose text must still show whole: a choice from a drop-down
// (fixed cells always must; what a user types may scroll).
using WholeCellRule = std::function<bool(const QTableWidget* grid, int row, int column)>;

// Every problem found in `window` and its visible children, one line each ("where: what"):
// Chinese characters in the window title, labels, buttons, check boxes, radio buttons, group
// titles, tabs, grid cells and header sections, combo-box entries, read-only text boxes, and
// the menus of menu bars and context menus with their actions; and every text CutTextProblems
// finds cut. Tooltips are not looked at.
QStringList EnglishTextProblems(QWidget* window, const WholeCellRule& whole = {});

// Every text of `window` and its visible children wider than its room, in either language: a
// label, button, check box, radio button, group title, tab, header section, fixed grid cell or
// a cell `whole` names.
QStringList CutTextProblems(QWidget* window, const WholeCellRule& whole = {});

// True when `text` holds a CJK character.
bool HasChineseCharacter(const QString& text);

}  // namespace qlx::test
