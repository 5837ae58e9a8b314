// Checks a window shown in English: no Chinese character left in what it shows, and no text
// wider than the place its widget gives it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class QTableWidget;

namespace qlx::test {

// True for a text that may keep its Chinese characters: data a file or a drive carries.
using DataCellRule = std::function<bool(const QTableWidget* grid, int row, int column)>;

// Every problem found in `window` and its visible children, one line each ("where: what"):
// Chinese characters in the window title, labels, buttons, check boxes, radio buttons, group
// titles, tabs, grid cells and header sections (except cells `isData` names), combo-box
// entries, read-only text boxes, and the menus of menu bars and context menus with their
// actions; and a label, button, check box, radio button, group title, tab, header section or
// fixed grid cell whose text is wider than its room. Tooltips are not looked at.
QStringList EnglishTextProblems(QWidget* window, const DataCellRule& isData = {});

// True when `text` holds a CJK character.
bool HasChineseCharacter(const QString& text);

}  // namespace qlx::test
