// The parameter window: connect to one drive, read, edit, write and save its QLX parameters.
// The drive operations are the parameter table model's; this window shows its cells and
// captions and passes status texts and timer requests on to the main window.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "link_thread.h"
#include "param_table.h"
#include "serial_ports.h"

class QPushButton;
class QTableWidget;

namespace qlx::ui {
class ComboBoxDelegate;
}

class CParamDlg : public QWidget {
  Q_OBJECT
 public:
  // `ports` fills the drop-down of row 1. A window of its own (modeless), owned by `parent`.
  // Every drive operation runs on `link`'s thread; the window shows its result when it is done.
  CParamDlg(const std::vector<qlx::platform::SerialPortEntry>& ports, qlx::ui::LinkThread& link,
            QWidget* parent = nullptr);

  // True while a button's operation waits or runs on the link thread.
  bool busy() const;

  QTableWidget* grid() const { return grid_; }
  qlx::ui::ComboBoxDelegate* dropDowns() const { return delegate_; }
  QPushButton* connectButton() const { return connect_; }
  QPushButton* enableButton() const { return enable_; }
  QPushButton* clearFaultButton() const { return clearFault_; }
  QPushButton* updateButton() const { return update_; }
  QPushButton* saveToFlashButton() const { return save_; }
  QPushButton* readOnceButton() const { return readOnce_; }

  QString cellText(int row) const;
  void setCellText(int row, const QString& text);

 public slots:
  void pressConnect();
  void readOnce();
  void updateParams();
  void pressEnable();
  void clearFault();
  // The drive takes seconds; saveToFlashFinished() follows.
  void saveToFlash();

 signals:
  // A part of the main window's status bar is to show `text` on `colour`.
  void statusChanged(int part, const QString& text, const QColor& colour);
  void mainTimersStartRequested();
  void mainTimersStopRequested();
  void saveToFlashFinished(bool confirmed);

 private:
  // A button: the model takes the cells, runs `action` on the link thread and the window shows
  // the result. Ignored while an earlier button's operation is still under way (the model is
  // the link thread's until then).
  void press(qlx::ParamActionResult (qlx::ParamTableModel::*action)(),
             std::function<void(const qlx::ParamActionResult&)> after = {});
  void takeCellsIntoModel();
  void apply(const qlx::ParamActionResult& result);
  // Says which row holds a text it does not take and what it takes, and selects the cell.
  void refuseRow(int row);
  // Why the port would not open, beside the status bar's written text.
  void explainOpenProblem(qlx::PortOpenProblem problem);
  void showModelRow(int row);
  void showCaptions();

  qlx::ui::LinkThread& link_;
  qlx::ParamTableModel model_;
  QTableWidget* grid_;
  qlx::ui::ComboBoxDelegate* delegate_;
  QPushButton* connect_;
  QPushButton* enable_;
  QPushButton* clearFault_;
  QPushButton* update_;
  QPushButton* save_;
  QPushButton* readOnce_;
};
