// The parameter window: connect to one drive, read, edit, write and save its QLX parameters.
// The drive operations are the parameter table's (console/comm); what the window shows for them
// (captions, status texts, the main window's timers) is the presenter's.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "console/comm/param_table.h"
#include "console/params/param_presenter.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"
#include "platform/qt/serial_ports.h"

class QAction;
class QPushButton;
class QTableWidget;

namespace qlx::ui {
class ComboBoxDelegate;
}

class ParameterWindow : public QWidget {
  Q_OBJECT
 public:
  // `ports` fills the drop-down of row 1. A window of its own (modeless), owned by `parent`.
  // Every drive operation runs on the session's link thread; the window shows its result when
  // it is done, and keeps the session's drive address, connection and enable state.
  ParameterWindow(const std::vector<qlx::platform::SerialPortEntry>& ports,
                  qlx::ui::ConsoleSession& session, QWidget* parent = nullptr);

  // The dialogs the window asks and tells through (the real ones unless replaced).
  void SetHooks(qlx::ui::DialogHooks hooks) { hooks_ = std::move(hooks); }

  // True while a button's operation waits or runs on the link thread.
  bool Busy() const;

  // Found by object name: paramGrid, paramDropDowns, connectButton, enableButton,
  // clearFaultButton, updateButton, saveToFlashButton, readOnceButton, exportAction and
  // importAction ("导出参数…" and "导入参数…", in the window's menu and the grid's context menu).
  // A value cell as it shows (an option in the window's language).
  QString CellText(int row) const;
  void SetCellText(int row, const QString& text);
  // The value of a cell as the table, SysConfig.ini and the backups keep it (an option as
  // written, "网络模式", in either language).
  std::string CellValue(int row) const;

 public slots:
  void pressConnect();
  // The link found the port gone: the window offers to connect again.
  void portLost();
  void readOnce();
  void updateParams();
  void pressEnable();
  void clearFault();
  // The drive takes seconds; saveToFlashFinished() follows.
  void saveToFlash();
  // Reads the drive's parameters and saves them as a backup file (asks for its name).
  void exportParams();
  // Reads a backup file (asks for it) and, when it can be restored as it stands, writes its
  // parameters to the drive as "更新参数" does and says what changed; a damaged file is
  // refused before anything is written.
  void importParams();

 signals:
  // A part of the main window's status bar is to show `text` on `colour`.
  void statusChanged(int part, const QString& text, const QColor& colour);
  void mainTimersStartRequested();
  void mainTimersStopRequested();
  void saveToFlashFinished(bool confirmed);
  // An export or import is done (after its message, if any).
  void backupFinished(bool succeeded);

 private:
  // A button: the table takes the cells, runs `action` on the link thread and the window shows
  // the result. Ignored while an earlier button's operation is still under way (the table is
  // the link thread's until then).
  void Press(qlx::ParamAction action,
             std::function<void(const qlx::ParamActionResult&)> after = {});
  // The table's operation behind a button.
  static qlx::ParamActionResult Run(qlx::ParamTable& table, qlx::ParamAction action);
  void TakeCellsIntoModel();
  void Apply(qlx::ParamAction action, const qlx::ParamActionResult& result);
  // Says which row holds a text it does not take and what it takes, and selects the cell.
  void RefuseRow(int row);
  QString BackupFilter() const;
  // Why the port would not open, beside the status bar's written text.
  void ExplainOpenProblem(qlx::PortOpenProblem problem);
  void ShowModelRow(int row);
  void ShowCaptions();

  void ExportTo(const QString& path);
  void ImportFrom(const QString& path);

  qlx::ui::ConsoleSession& session_;
  qlx::ParamTable model_;
  qlx::ParamPresenter presenter_;
  QTableWidget* grid_;
  qlx::ui::ComboBoxDelegate* delegate_;
  QPushButton* connect_;
  QPushButton* enable_;
  QPushButton* clearFault_;
  QPushButton* update_;
  QPushButton* save_;
  QPushButton* readOnce_;
  QAction* export_;
  QAction* import_;
  qlx::ui::DialogHooks hooks_ = qlx::ui::DialogHooks::Dialogs();
};
