/*
 * Builds the parameter window around a parameter table model, a presenter and a grid whose column
 * 1 holds the values. Every button goes through Press: on the GUI thread it copies the cells into
 * the model, then queues the model's operation as a session job under one key, and Apply shows the
 * result. While that job is pending, Busy() makes every button and menu action return at once, so
 * no second job starts. Apply refreshes the changed rows and the captions, hands the address,
 * connection and enable state to the session, and emits status and timer signals before any
 * message box. Export reads the drive once and writes a backup file; import loads a file and
 * restores it as a job under the same key.
 */
#include "console/params/parameter_window.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

#include "common/rgb_qcolor.h"
#include "console/comm/param_backup.h"
#include "console/comm/param_rows.h"
#include "console/params/combo_delegate.h"
#include "console/params/open_problem_text.h"
#include "console/params/param_grid.h"
#include "console/params/param_value_text.h"
#include "console/ui/console_keys.h"
#include "console/ui/dialog_hooks.h"
#include "console/ui/qt_text.h"
#include "platform/atomic_file.h"
#include "widgets/program/program_icon.h"

namespace {

using qlx::ui::StatusWindowText;
using qlx::ui::WindowText;

// Keeps only each entry's path, in the order of `ports`, for the model; the full entries still go
// to SetUpParamGrid for the drop-down.
std::vector<std::string> PortPaths(const std::vector<qlx::platform::SerialPortEntry>& ports) {
  std::vector<std::string> paths;
  for (const auto& port : ports) paths.push_back(port.path);
  return paths;
}

}  // namespace

// The model starts from the session's link, texts, saved drive address and the port paths. The
// presenter starts from the session's connection and enable state, so the first captions match the
// session.
ParameterWindow::ParameterWindow(const std::vector<qlx::platform::SerialPortEntry>& ports,
                                 qlx::ui::ConsoleSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      model_(session.Link(), session.Texts(), session.Settings().driveAddress, PortPaths(ports)),
      presenter_(session.Connected(), session.MotorEnabled()) {
  setWindowTitle(WindowText(qlx::kParamWindowTitle));
  setWindowIcon(qlx::ui::ProgramIcon(qlx::ui::Program::Qlx));

  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("paramGrid"));
  // The delegate SetUpParamGrid returns is kept and named so it can be found by object name, like
  // the grid and the buttons below.
  delegate_ = qlx::ui::SetUpParamGrid(grid_, ports);
  delegate_->setObjectName(QStringLiteral("paramDropDowns"));

  auto makeButton = [this](const QString& text, const char* name) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
  };
  // The caption and ConnectAction()/EnableAction() both read the presenter's state, so a click
  // runs the action the button names.
  connect_ = makeButton(WindowText(presenter_.ConnectCaption()), "connectButton");
  enable_ = makeButton(WindowText(presenter_.EnableCaption()), "enableButton");
  clearFault_ = makeButton(WindowText(qlx::kClearFaultCaption), "clearFaultButton");
  update_ = makeButton(WindowText(qlx::kUpdateCaption), "updateButton");
  save_ = makeButton(WindowText(qlx::kSaveToFlashCaption), "saveToFlashButton");
  readOnce_ = makeButton(WindowText(qlx::kReadOnceCaption), "readOnceButton");

  connect(connect_, &QPushButton::clicked, this, &ParameterWindow::pressConnect);
  connect(enable_, &QPushButton::clicked, this, &ParameterWindow::pressEnable);
  connect(clearFault_, &QPushButton::clicked, this, &ParameterWindow::clearFault);
  connect(update_, &QPushButton::clicked, this, &ParameterWindow::updateParams);
  connect(save_, &QPushButton::clicked, this, &ParameterWindow::saveToFlash);
  connect(readOnce_, &QPushButton::clicked, this, &ParameterWindow::readOnce);

  auto* buttons = new QGridLayout;
  buttons->addWidget(connect_, 0, 0);
  buttons->addWidget(readOnce_, 0, 1);
  buttons->addWidget(update_, 0, 2);
  buttons->addWidget(enable_, 1, 0);
  buttons->addWidget(clearFault_, 1, 1);
  buttons->addWidget(save_, 1, 2);
  export_ = new QAction(tr("导出参数…"), this);
  import_ = new QAction(tr("导入参数…"), this);
  export_->setObjectName(QStringLiteral("exportAction"));
  import_->setObjectName(QStringLiteral("importAction"));
  connect(export_, &QAction::triggered, this, &ParameterWindow::exportParams);
  connect(import_, &QAction::triggered, this, &ParameterWindow::importParams);
  auto* menuBar = new QMenuBar(this);
  QMenu* fileMenu = menuBar->addMenu(tr("文件"));
  fileMenu->addAction(export_);
  fileMenu->addAction(import_);
  // The grid's right-click menu lists the actions added to it, here the same two QAction objects
  // as the File menu, so both places trigger the same slots.
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid_->addAction(export_);
  grid_->addAction(import_);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);

  // Fills every value cell from the model, from kFirstParamRow to kLastParamRow inclusive, before
  // the window is shown.
  for (int row = qlx::kFirstParamRow; row <= qlx::kLastParamRow; ++row) ShowModelRow(row);
  new qlx::ui::ConsoleKeyFilter(this, session_);
  // The main window's link check learns the enable state too: the button offers the other one.
  connect(&session_, &qlx::ui::ConsoleSession::motorEnabledChanged, this, [this](bool enabled) {
    // Only the presenter and the captions change here; the model and the grid are left alone.
    presenter_.SetMotorEnabled(enabled);
    ShowCaptions();
  });
  resize(326, 560);
}

// A row without an item in column 1 reads as an empty string, and SetCellText leaves such a row
// untouched.
QString ParameterWindow::CellText(int row) const {
  const QTableWidgetItem* item = grid_->item(row, 1);
  return item ? item->text() : QString();
}

void ParameterWindow::SetCellText(int row, const QString& text) {
  if (QTableWidgetItem* item = grid_->item(row, 1)) item->setText(text);
}

// Goes through ParamValueOf with the row, so only an entry of that row's own option list is turned
// back into its written text.
std::string ParameterWindow::CellValue(int row) const {
  return qlx::ui::ParamValueOf(row, CellText(row));
}

// Copies every row, whether the user changed it or not; acceptance is decided later, by RefusedRow
// or by the operation's refusedRow.
void ParameterWindow::TakeCellsIntoModel() {
  for (int row = qlx::kFirstParamRow; row <= qlx::kLastParamRow; ++row) {
    model_.SetCell(row, CellValue(row));
  }
}

void ParameterWindow::ShowModelRow(int row) {
  SetCellText(row, qlx::ui::ShownParamValue(row, model_.Cell(row)));
}

void ParameterWindow::ShowCaptions() {
  connect_->setText(WindowText(presenter_.ConnectCaption()));
  enable_->setText(WindowText(presenter_.EnableCaption()));
}

// Option rows list their choices in the window's language, joined with "、". Other rows name the
// range from ParamRowInfo; for example, low 1 and high 247 give "请输入1到247之间的整数".
void ParameterWindow::RefuseRow(int row) {
  const qlx::ParamRowInfo& info = qlx::ParamRowInfoFor(row);
  const QString name = WindowText(info.name);
  const QString text = CellText(row);
  QString message;
  if (info.kind == qlx::ParamCellKind::Options) {
    const QStringList choices = qlx::ui::ShownParamOptions(row);
    message = tr("参数“%1”不接受“%2”：请从列表中选择（%3）。未写入任何参数。")
                  .arg(name, text, choices.join(tr("、")));
  } else {
    message = tr("参数“%1”不接受“%2”：请输入%3到%4之间的整数。未写入任何参数。")
                  .arg(name, text, QString::number(info.low), QString::number(info.high));
  }
  // The cell is selected before the box opens, so the refused cell is the current one while the
  // box waits.
  grid_->setCurrentCell(row, 1);
  hooks_.showMessage(this, message);
}

void ParameterWindow::ExplainOpenProblem(qlx::PortOpenProblem problem) {
  const QString reason = qlx::ui::OpenProblemText(problem, CellText(qlx::param_row::kPort),
                                                  CellText(qlx::param_row::kBaudRate));
  // An empty reason from OpenProblemText shows no box at all.
  if (reason.isEmpty()) return;
  hooks_.showMessage(this, WindowText(qlx::kOpenPortFailedText) + QLatin1Char('\n') + reason);
}

// The changed rows are shown before the presenter runs, and the session state is set before the
// signals, so listeners see the new state.
void ParameterWindow::Apply(qlx::ParamAction action, const qlx::ParamActionResult& result) {
  for (int row : result.changedRows) ShowModelRow(row);
  const qlx::ParamShown shown = presenter_.Apply(action, result);
  ShowCaptions();
  // The session keeps the address the model ended with; Press hands the session's address back to
  // the model before each later operation.
  session_.SetDriveAddress(model_.DriveAddress());
  session_.SetConnected(presenter_.Connected());
  session_.SetMotorEnabled(presenter_.MotorEnabled());
  for (const qlx::StatusText& status : shown.status) {
    // One signal per status entry, in the presenter's order, with the text passed through
    // StatusWindowText and the colour through ToQColor.
    emit statusChanged(status.part, StatusWindowText(status.text), qlx::ToQColor(status.colour));
  }
  if (shown.mainTimers == qlx::TimerAction::Start) emit mainTimersStartRequested();
  if (shown.mainTimers == qlx::TimerAction::Stop) emit mainTimersStopRequested();
  // Message boxes last: the window shows the outcome while they wait for the user.
  if (result.refusedRow) RefuseRow(*result.refusedRow);
  // Called for every result; it returns early when there is nothing to explain.
  ExplainOpenProblem(result.openProblem);
}

namespace {
// One key for every operation of this window, import included. Busy asks the session thread
// whether a job with this key is pending.
const QString kParamJobKey = QStringLiteral("param");
}  // namespace

bool ParameterWindow::Busy() const { return session_.Thread().Pending(kParamJobKey); }

// Maps each action to the table method of the same name. The trailing return gives a default
// result for a value outside the enum.
qlx::ParamActionResult ParameterWindow::Run(qlx::ParamTable& table, qlx::ParamAction action) {
  using qlx::ParamAction;
  switch (action) {
    case ParamAction::Connect: return table.Connect();
    case ParamAction::Disconnect: return table.Disconnect();
    case ParamAction::PortLost: return table.PortLost();
    case ParamAction::ReadOnce: return table.ReadOnce();
    case ParamAction::Update: return table.Update();
    case ParamAction::Enable: return table.Enable();
    case ParamAction::Release: return table.Release();
    case ParamAction::ClearFault: return table.ClearFault();
    case ParamAction::SaveToFlash: return table.SaveToFlash();
  }
  return {};
}

// A press while busy is dropped, not queued. The completion lambda runs Apply first and then
// `after`, so a caller's callback sees the captions and status already updated.
void ParameterWindow::Press(qlx::ParamAction action,
                            std::function<void(const qlx::ParamActionResult&)> after) {
  if (Busy()) return;
  TakeCellsIntoModel();
  // The session's drive address is applied after the cells on every press.
  model_.UseDriveAddress(session_.Settings().driveAddress);
  session_.Call(
      this, kParamJobKey,
      [this, action](qlx::DriveLink&, const qlx::SessionSettings&) { return Run(model_, action); },
      [this, action, after = std::move(after)](const qlx::ParamActionResult& result) {
        Apply(action, result);
        if (after) after(result);
      });
}

void ParameterWindow::pressConnect() { Press(presenter_.ConnectAction()); }
void ParameterWindow::portLost() { Press(qlx::ParamAction::PortLost); }
void ParameterWindow::readOnce() { Press(qlx::ParamAction::ReadOnce); }
// A refused row never starts a job: the box shows and nothing is queued. Press then copies the
// cells once more before running Update.
void ParameterWindow::updateParams() {
  // A text the drive cannot take is refused before anything reaches the line.
  if (Busy()) return;
  TakeCellsIntoModel();
  if (const auto row = model_.RefusedRow()) {
    RefuseRow(*row);
    return;
  }
  Press(qlx::ParamAction::Update);
}
void ParameterWindow::pressEnable() { Press(presenter_.EnableAction()); }
void ParameterWindow::clearFault() { Press(qlx::ParamAction::ClearFault); }

void ParameterWindow::saveToFlash() {
  // saveToFlashFinished carries result.ok and is emitted only after Apply has shown the result.
  Press(qlx::ParamAction::SaveToFlash,
        [this](const qlx::ParamActionResult& result) { emit saveToFlashFinished(result.ok); });
}

QString ParameterWindow::BackupFilter() const { return tr("参数备份(*.txt)"); }

void ParameterWindow::exportParams() {
  if (Busy()) return;
  // An empty path from the dialog ends the export without reading the drive.
  const QString path = hooks_.askSaveFile(this, BackupFilter(), QStringLiteral("txt"));
  if (!path.isEmpty()) ExportTo(path);
}

void ParameterWindow::ExportTo(const QString& path) {
  // The file is written only after a successful ReadOnce. On failure the message uses the
  // drive-silent text, and backupFinished(false) follows the box.
  Press(qlx::ParamAction::ReadOnce, [this, path](const qlx::ParamActionResult& result) {
    if (!result.ok) {
      hooks_.showMessage(this, tr("导出参数失败：%1").arg(WindowText(qlx::kDriveSilentText)));
      emit backupFinished(false);
      return;
    }
    // The port is taken as the cell shows it, and the time is taken when the text is formatted.
    const std::string text =
        qlx::FormatParamBackup(model_, model_.DriveAddress(),
                               CellText(qlx::param_row::kPort).toStdString(), qlx::BackupTimeNow());
    try {
      // The path is converted with QFile::encodeName. A write error ends with its what() text read
      // as local 8-bit, then backupFinished(false).
      qlx::platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), text);
    } catch (const qlx::platform::FileWriteError& error) {
      hooks_.showMessage(this, tr("导出参数失败：%1").arg(QString::fromLocal8Bit(error.what())));
      emit backupFinished(false);
      return;
    }
    // Success goes to the message part in light grey, naming only the file, not its folder.
    emit statusChanged(qlx::status_part::kMessage,
                       tr("参数已导出：%1").arg(QFileInfo(path).fileName()),
                       qlx::ToQColor(qlx::kLightGrey));
    emit backupFinished(true);
  });
}

void ParameterWindow::importParams() {
  if (Busy()) return;
  const QString path = hooks_.askOpenFile(this, BackupFilter());
  if (!path.isEmpty()) ImportFrom(path);
}

void ParameterWindow::ImportFrom(const QString& path) {
  // Busy is checked again because the file dialog has just returned.
  if (Busy()) return;
  // Held by shared_ptr so the job lambda's copies share one loaded backup.
  auto backup = std::make_shared<qlx::ParamBackup>();
  try {
    *backup = qlx::LoadParamBackup(QFile::encodeName(path).toStdString());
  } catch (const qlx::ParamBackupError& error) {
    hooks_.showMessage(this,
                       tr("导入参数失败，未写入任何参数：%1").arg(QString::fromUtf8(error.what())));
    emit backupFinished(false);
    return;
  }
  TakeCellsIntoModel();
  model_.UseDriveAddress(session_.Settings().driveAddress);
  session_.Call(
      this, kParamJobKey,
      [this, backup](qlx::DriveLink&, const qlx::SessionSettings&) {
        // Runs as the link-thread job with the model and the loaded backup; the outcome carries
        // both the action result and the list of changes.
        return qlx::RestoreParams(model_, *backup);
      },
      [this](const qlx::RestoreOutcome& outcome) {
        // Shown as an Update, so captions, session state and status follow the update button's
        // rules even when the import fails.
        Apply(qlx::ParamAction::Update, outcome.result);
        if (!outcome.result.ok) {
          hooks_.showMessage(
              this, tr("导入参数未完成：%1").arg(QString::fromStdString(outcome.result.failure)));
          emit backupFinished(false);
          return;
        }
        // A header with the count, then one line per change. For two changes this gives three
        // lines: the row name and its before and after values, both shown with ShownParamValue.
        QString text = tr("已导入参数，%1 项有变化").arg(outcome.changes.size());
        for (const qlx::ParamChange& change : outcome.changes) {
          text += QStringLiteral("\n%1: %2 → %3")
                      .arg(WindowText(qlx::ParamRowInfoFor(change.row).name),
                           qlx::ui::ShownParamValue(change.row, change.before),
                           qlx::ui::ShownParamValue(change.row, change.after));
        }
        hooks_.showMessage(this, text);
        emit backupFinished(true);
      });
}
