/*
 * Fills a fixed 5 x 4 table that cannot be edited or selected, with translated labels in the even
 * columns and values written by cell coordinates in the odd ones. SetStale recolours only the
 * value columns. The constructor derives a minimum width from the widest label so that any column
 * can show any label whole.
 */
#include "console/main/value_grid.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace qlx::ui {

namespace {

constexpr int kRows = 5;
constexpr int kColumns = 4;

// Translated by the grid, in its own context.
const char* const kLabels[kRows][2] = {
    {QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "设定位置(脉冲)"),
     QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "QLX队列头")},
    {QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "实际位置(脉冲)"),
     QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "QLX队列尾")},
    {QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "设定速度(RPM)"),
     QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "QLX队列数据总数")},
    {QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "实际速度(RPM)"),
     QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "QLX队列状态")},
    {QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "发送位置(脉冲)"),
     QT_TRANSLATE_NOOP("qlx::ui::ValueGrid", "发送速度(脉冲/毫秒)")},
};

}  // namespace

ValueGrid::ValueGrid(QWidget* parent) : QTableWidget(kRows, kColumns, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setMinimumSectionSize(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled);
      // Columns 0 and 2 are label cells, and column / 2 picks the row's first or second label, so
      // column 2 takes kLabels[row][1]. Odd columns stay empty until SetValue.
      if (column % 2 == 0) {
        item->setText(tr(kLabels[row][column / 2]));
        item->setBackground(kValueLabelColour);
        item->setForeground(Qt::black);
      }
      setItem(row, column, item);
    }
  }
  // The columns share the width evenly: each must hold the widest label whole, beside its
  // grid line.
  int widest = 0;
  for (const auto& labels : kLabels) {
    for (const char* label : labels)
      widest = std::max(widest, fontMetrics().horizontalAdvance(tr(label)));
  }
  // Padding per cell: the focus frame's horizontal margin plus one pixel, on each side.
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  // Each column holds the label, its padding and one pixel of grid line, and the frame counts on
  // both sides. For example, a 100-pixel label with a margin metric of 2 gives 4 * (100 + 6 + 1) =
  // 428, plus twice the frame width.
  setMinimumWidth(kColumns * (widest + margin + 1) + 2 * frameWidth());
}

void ValueGrid::SetValue(value_cell::Cell cell, const QString& text) {
  // Coordinates outside the grid have no item and are ignored.
  if (QTableWidgetItem* it = item(cell.row, cell.column)) it->setText(text);
}

void ValueGrid::SetStale(bool stale) {
  stale_ = stale;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 1; column < kColumns; column += 2) {
      QTableWidgetItem* it = item(row, column);
      if (stale) {
        it->setForeground(kStaleValueColour);
      } else {
        // Clearing the foreground role brings back the view's default text colour rather than
        // fixing one.
        it->setData(Qt::ForegroundRole, QVariant());
      }
    }
  }
}

QString ValueGrid::Value(value_cell::Cell cell) const {
  const QTableWidgetItem* it = item(cell.row, cell.column);
  // Coordinates outside the grid give an empty text.
  return it ? it->text() : QString();
}

}  // namespace qlx::ui
