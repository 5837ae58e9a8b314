// Drop-down cells of a table: rows given option lists edit their value cell with a combo box,
// other rows with the usual line edit.
#pragma once

#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>

namespace qlx::ui {

struct DropDownOptions {
  QStringList items;
  QStringList toolTips;   // per item, may be shorter than items
  bool editable = false;  // a text outside the list may be typed
};

class ComboBoxDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit ComboBoxDelegate(QObject* parent = nullptr);

  void SetRowOptions(int row, DropDownOptions options);
  const DropDownOptions* RowOptions(int row) const;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 private:
  QMap<int, DropDownOptions> rows_;
};

}  // namespace qlx::ui
