/*
 * Builds the two-column parameter table: a grey header row, then for each parameter row a coloured
 * name cell and a value cell whose editing depends on the row's kind. A single delegate on the
 * value column serves every row. Option rows get fixed lists, and the port row gets an editable
 * list of the given ports.
 */
#include "console/params/param_grid.h"

#include <QHeaderView>
#include <QTableWidget>

#include "console/comm/param_rows.h"
#include "console/params/combo_delegate.h"
#include "console/params/param_value_text.h"
#include "console/ui/grid_rows.h"
#include "console/ui/qt_text.h"

namespace qlx::ui {

namespace {

// These cells can be seen but not selected or edited.
QTableWidgetItem* FixedCell(std::string_view text, const QColor& background) {
  auto* item = new QTableWidgetItem(WindowText(text));
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(background);
  item->setForeground(Qt::black);
  return item;
}

QColor NameColour(int row) {
  switch (row) {
    case param_row::kPort:
    case param_row::kBaudRate: return kLinkNameColour;
    case param_row::kOperationMode:
    case param_row::kControlMode: return kModeNameColour;
    case param_row::kDriveAddress: return kAddressNameColour;
    default: return kNameCellColour;
  }
}

}  // namespace

ComboBoxDelegate* SetUpParamGrid(QTableWidget* grid,
                                 const std::vector<platform::SerialPortEntry>& ports) {
  // clear drops the items of any earlier setup before the rows are filled again.
  grid->clear();
  grid->setRowCount(kParamTableRows);
  grid->setColumnCount(2);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grid->setColumnWidth(0, kParamNameColumnWidth);
  grid->horizontalHeader()->setStretchLastSection(true);

  grid->setItem(0, 0, FixedCell(kParamHeaderName, kHeaderCellColour));
  grid->setItem(0, 1, FixedCell(kParamHeaderValue, kHeaderCellColour));

  auto* delegate = new ComboBoxDelegate(grid);
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    const ParamRowInfo& info = ParamRowInfoFor(row);
    grid->setItem(row, 0, FixedCell(info.name, NameColour(row)));
    auto* value = new QTableWidgetItem;
    // Read-only value cells lose the editable flag. The others keep the default flags, so
    // AllEditTriggers opens their editor.
    if (info.kind == ParamCellKind::ReadOnly) value->setFlags(Qt::ItemIsEnabled);
    grid->setItem(row, 1, value);

    if (info.kind == ParamCellKind::Options) {
      DropDownOptions options;
      // The list shows translated options; ParamValueOf maps a picked text back to its stored
      // value.
      options.items = ShownParamOptions(row);
      delegate->SetRowOptions(row, options);
    } else if (info.kind == ParamCellKind::PortList) {
      DropDownOptions options;
      options.editable = true;  // a pseudo-terminal or a symbolic link is typed in
      for (const auto& port : ports) {
        // Paths and descriptions are appended together, so each tip sits at its port's index.
        options.items << QString::fromStdString(port.path);
        options.toolTips << QString::fromStdString(port.description);
      }
      delegate->SetRowOptions(row, options);
    }
  }
  grid->setItemDelegateForColumn(1, delegate);
  FitRowsToHeight(grid);
  return delegate;
}

}  // namespace qlx::ui
