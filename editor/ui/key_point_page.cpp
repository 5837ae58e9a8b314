/*
 * Builds the key-point page: a method combo and a table whose row 0 holds point numbers, column 0
 * holds row titles, and rows 1 and 2 hold the X and Y of one key point per column. columns_ counts
 * the title column, so the default 7 columns give six key points, filled from kInitialX and
 * kInitialY. Adding or removing a point first reads the shown values into xs_ and ys_. It then
 * rebuilds the grid at the new size, which empties every cell, and writes the values back to one
 * decimal. Generation calls ReadKeyPoints and then Xs and Ys; NotNumberWarning checks the same
 * cells.
 */
#include "editor/ui/key_point_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "editor/generation/sample_inputs.h"
#include "editor/ui/key_swallower.h"

namespace {

const QColor kTitleColumnBackground(200, 200, 240);
const QColor kTitleRowBackground(160, 160, 160);
// From 10 columns on (nine key points plus the title column) the grid stops stretching its cells
// and scrolls sideways with fixed-size cells.
constexpr int kScrollingColumns = 10;
constexpr int kScrollingColumnWidth = 60;
constexpr int kScrollingRowHeight = 27;

// One value per key-point column 1 to 6 of the default 7-column grid.
const char* const kInitialX[] = {"0", "1000", "3000", "5000", "7000", "10000"};
const char* const kInitialY[] = {"0", "10000", "10000", "-10000", "-10000", "0"};

// A cell's leading decimal number ("12abc" reads 12); an empty or non-numeric cell reads 0.
float CellValue(const QTableWidgetItem* item) {
  // A cell that was never created reads 0, like an empty one.
  if (!item) return 0.0f;
  return static_cast<float>(qlx::LeadingDecimalValue(item->text().toStdString()));
}

// The whole text, blanks around it aside, is one finite decimal number ("12.5", "-3", "1e3").
bool HoldsNumber(const QString& text) {
  const std::string trimmed = text.trimmed().toStdString();
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  // std::from_chars takes no leading '+', so one is skipped; "+-3" keeps its '+' and fails.
  if (trimmed.size() > 1 && trimmed[0] == '+' && trimmed[1] != '-') ++begin;
  double value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Text that is empty after trimming fails, as does a partly parsed one ("12abc" stops early) or
  // an out-of-range one; "inf" and "nan" parse but fail isfinite.
  return !trimmed.empty() && error == std::errc() && stop == end && std::isfinite(value);
}

}  // namespace

KeyPointPage::KeyPointPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setHorizontalSpacing(2);
  layout->setVerticalSpacing(2);

  layout->addWidget(new QLabel(tr("请选择插值类型："), this), 0, 0, 1, 2);

  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("methodCombo"));
  combo_->addItems({tr("线性插值"), tr("三次B样条插值"), tr("拉格朗日插值")});
  combo_->setCurrentIndex(0);
  layout->addWidget(combo_, 1, 0, 1, 2);

  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("keyPointGrid"));
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The grid spans rows 2 to 4 of column 0; "+" and "-" sit beside it in rows 2 and 3, and the
  // stretch of row 4 keeps them at the top.
  layout->addWidget(grid_, 2, 0, 3, 1);

  auto* add = new QPushButton(QStringLiteral("+"), this);
  auto* remove = new QPushButton(QStringLiteral("-"), this);
  add->setObjectName(QStringLiteral("addPoint"));
  remove->setObjectName(QStringLiteral("removePoint"));
  for (QPushButton* button : {add, remove}) {
    button->setAutoDefault(false);
    button->setFixedWidth(28);
  }
  layout->addWidget(add, 2, 1);
  layout->addWidget(remove, 3, 1);
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(0, 1);

  connect(add, &QPushButton::clicked, this, &KeyPointPage::AddKeyPoint);
  connect(remove, &QPushButton::clicked, this, &KeyPointPage::RemoveKeyPoint);

  // The fill below assumes at least 7 columns, which the default columns_ gives.
  BuildKeyPointGrid(columns_, rows_);
  for (int c = 1; c <= 6; ++c) {
    SetCell(1, c, QString::fromLatin1(kInitialX[c - 1]));
    SetCell(2, c, QString::fromLatin1(kInitialY[c - 1]));
  }
}

int KeyPointPage::MethodIndex() const { return combo_->currentIndex(); }

void KeyPointPage::ExemptCellEditors(KeySwallower& swallower) const {
  swallower.AddExemption(grid_->viewport());
}

void KeyPointPage::SetCell(int row, int column, const QString& text) {
  QTableWidgetItem* item = grid_->item(row, column);
  // Creates the item when the cell has none, so text can be set on any cell inside the grid.
  if (!item) {
    item = new QTableWidgetItem;
    grid_->setItem(row, column, item);
  }
  item->setText(text);
}

void KeyPointPage::BuildKeyPointGrid(int columns, int rows) {
  grid_->clearSelection();
  grid_->setCurrentItem(nullptr);
  // clearContents deletes every item, so all shown values are lost; callers that keep them run
  // ReadKeyPoints before and WriteBack after.
  grid_->clearContents();
  grid_->setRowCount(rows);
  grid_->setColumnCount(columns);

  if (columns < kScrollingColumns) {
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setDefaultSectionSize(kScrollingColumnWidth);
    grid_->verticalHeader()->setDefaultSectionSize(kScrollingRowHeight);
    for (int c = 0; c < columns; ++c) grid_->setColumnWidth(c, kScrollingColumnWidth);
    for (int r = 0; r < rows; ++r) grid_->setRowHeight(r, kScrollingRowHeight);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }

  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem(QString());
      if (c == 0) {
        item->setBackground(kTitleColumnBackground);
        item->setForeground(Qt::black);
      }
      // The row check comes after the column check, so the corner cell (0,0) gets the title-row
      // colour.
      if (r == 0) {
        item->setBackground(kTitleRowBackground);
        item->setForeground(Qt::black);
      }
      // Title row and title column cannot be edited; only rows 1 and up of columns 1 and up take
      // input.
      if (r == 0 || c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid_->setItem(r, c, item);
    }
  }
  const QString titles[] = {tr("序号"), QStringLiteral("X"), QStringLiteral("Y")};
  // With the usual 3 rows, the three titles go to (0,0), (1,0) and (2,0); fewer rows get fewer
  // titles.
  for (int r = 0; r < rows && r < 3; ++r) SetCell(r, 0, titles[r]);
  for (int c = 1; c < columns && rows > 0; ++c) SetCell(0, c, QString::number(c));
}

void KeyPointPage::ReadKeyPoints() {
  xs_.clear();
  ys_.clear();
  // The grid's own column count: "+" has already counted the column it is about to add.
  for (int c = 1; c < grid_->columnCount(); ++c) {
    const QTableWidgetItem* xItem = grid_->item(1, c);
    const QTableWidgetItem* yItem = grid_->item(2, c);
    xs_.push_back(CellValue(xItem));
    ys_.push_back(CellValue(yItem));
  }
}

QString KeyPointPage::NotNumberWarning() const {
  QStringList cells;
  for (int c = 1; c < grid_->columnCount(); ++c) {
    for (int r = 1; r <= 2 && r < grid_->rowCount(); ++r) {
      const QTableWidgetItem* item = grid_->item(r, c);
      // Blank cells are not reported: they read 0 without a warning. A reported cell is named by
      // its column as the point number.
      if (item == nullptr || item->text().trimmed().isEmpty() || HoldsNumber(item->text()))
        continue;
      cells << tr("第%1点的%2（“%3”）").arg(c).arg(r == 1 ? 'X' : 'Y').arg(item->text());
    }
  }
  // An empty text means nothing to warn about; callers test isEmpty.
  if (cells.isEmpty()) return {};
  return tr("插值表中有不是数字的文本，已按其开头的数字（没有数字时为0）绘制：%1。")
      .arg(cells.join(tr("、")));
}

void KeyPointPage::WriteBack() {
  for (std::size_t k = 0; k < xs_.size(); ++k) {
    const int column = static_cast<int>(k) + 1;
    // After a removal from 7 columns, columns_ is 6 while xs_ still holds 6 values, so k = 5 stops
    // here and the last point is dropped. After an addition, the new last column stays blank.
    if (column >= columns_) break;  // the column of a removed key point is gone
    // Values return as "%.1f", so "12abc" comes back as "12.0" and a non-numeric cell as "0.0".
    SetCell(1, column, QString::asprintf("%.1f", static_cast<double>(xs_[k])));
    SetCell(2, column, QString::asprintf("%.1f", static_cast<double>(ys_[k])));
  }
}

void KeyPointPage::AddKeyPoint() {
  ++columns_;
  ReadKeyPoints();
  BuildKeyPointGrid(columns_, rows_);
  WriteBack();
}

void KeyPointPage::RemoveKeyPoint() {
  // The title column is never removed; at 1 column no key points remain and generation draws
  // nothing from them.
  if (columns_ > 1) --columns_;
  ReadKeyPoints();
  BuildKeyPointGrid(columns_, rows_);
  WriteBack();
}
