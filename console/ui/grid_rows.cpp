/*
 * Makes a table's rows share its height equally, with no vertical scroll bar. It also sets a least
 * height that leaves each row one line of text plus two pixels.
 */
#include "console/ui/grid_rows.h"

#include <QHeaderView>
#include <QTableWidget>

namespace qlx::ui {

void FitRowsToHeight(QTableWidget* grid) {
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int rowLeast = grid->fontMetrics().height() + 2;
  grid->setMinimumHeight(grid->rowCount() * rowLeast + 2 * grid->frameWidth());
}

}  // namespace qlx::ui
