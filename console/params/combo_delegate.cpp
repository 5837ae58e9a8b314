/*
 * Keeps drop-down lists by row number and gives those rows a combo box editor. Rows without a list
 * get the standard editor. A fixed list opens its popup at once and commits when an entry is
 * picked. An editable list also accepts typed text, and the current text is committed when the
 * view finishes editing.
 */
#include "console/params/combo_delegate.h"

#include <QComboBox>
#include <QTimer>

#include <utility>

namespace qlx::ui {

ComboBoxDelegate::ComboBoxDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ComboBoxDelegate::SetRowOptions(int row, DropDownOptions options) {
  // insert replaces any list set earlier for the same row.
  rows_.insert(row, std::move(options));
}

const DropDownOptions* ComboBoxDelegate::RowOptions(int row) const {
  const auto found = rows_.constFind(row);
  // Null when the row has no list, which makes createEditor fall back to the standard editor.
  return found == rows_.constEnd() ? nullptr : &found.value();
}

QWidget* ComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const DropDownOptions* options = RowOptions(index.row());
  if (!options) return QStyledItemDelegate::createEditor(parent, option, index);
  auto* combo = new QComboBox(parent);
  combo->setEditable(options->editable);
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (int i = 0; i < options->items.size(); ++i) {
    combo->addItem(options->items[i]);
    // Tool tips are matched to items by index, so a missing or empty tip leaves that item without
    // one.
    if (i < options->toolTips.size() && !options->toolTips[i].isEmpty()) {
      combo->setItemData(i, options->toolTips[i], Qt::ToolTipRole);
    }
  }
  // A fixed list commits as soon as an entry is picked, as a drop-down cell does.
  if (!options->editable) {
    // The zero timer defers the popup until control returns to the event loop, after the view has
    // placed the editor.
    QTimer::singleShot(0, combo, &QComboBox::showPopup);
    connect(combo, &QComboBox::activated, this, [this, combo] {
      // The lambda captures a const this, and the signals are non-const, so the cast is needed to
      // emit them.
      auto* self = const_cast<ComboBoxDelegate*>(this);
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
  }
  return combo;
}

void ComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  const QString text = index.data(Qt::EditRole).toString();
  // findText gives -1 for a text outside the list, and that leaves no entry selected.
  combo->setCurrentIndex(combo->findText(text));
  if (combo->isEditable()) combo->setEditText(text);  // a typed path is not in the list
}

void ComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!combo) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // A fixed list with nothing chosen keeps the cell's text (it may be one the drive reported).
  if (!combo->isEditable() && combo->currentIndex() < 0) return;
  model->setData(index, combo->currentText(), Qt::EditRole);
}

}  // namespace qlx::ui
