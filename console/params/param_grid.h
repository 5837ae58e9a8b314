// The parameter table's grid: 18 rows by 2 columns, names, colours, drop-down and read-only
// cells.
#pragma once

#include <QColor>

#include <vector>

#include "platform/qt/serial_ports.h"

class QTableWidget;

namespace qlx::ui {

class ComboBoxDelegate;

inline const QColor kNameCellColour{200, 200, 240};
inline const QColor kHeaderCellColour{160, 160, 160};
inline const QColor kLinkNameColour{80, 130, 200};   // rows 1 and 2
inline const QColor kModeNameColour{100, 230, 220};  // rows 3 and 4
inline const QColor kAddressNameColour{0, 200, 0};   // row 16
inline constexpr int kParamNameColumnWidth = 200;

// Sets up `grid` as the parameter table with every value cell empty, and installs the
// drop-down delegate (owned by the grid), which it returns. Row 1 lists `ports` and takes a
// typed device path.
ComboBoxDelegate* SetUpParamGrid(QTableWidget* grid,
                                 const std::vector<platform::SerialPortEntry>& ports);

}  // namespace qlx::ui
