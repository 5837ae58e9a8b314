// Grids whose rows share the grid's height instead of scrolling: every row stays in view, and
// the grid's minimum height keeps each one a line of text tall.
#pragma once

class QTableWidget;

namespace qlx::ui {

// Call once the grid has its rows and font.
void FitRowsToHeight(QTableWidget* grid);

}  // namespace qlx::ui
