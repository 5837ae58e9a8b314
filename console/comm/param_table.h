// The parameter table without its window: the value texts it shows, its button captions, and
// the drive operations behind its buttons. A window shows Cell(row) and the captions, writes
// edited texts back with SetCell, and applies each action's result to the status bar and timers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/param_rows.h"
#include "console/comm/port_name.h"
#include "console/comm/status_text.h"
#include "console/comm/translatable.h"

namespace qlx {

inline constexpr std::string_view kConnectCaption = QT_TRANSLATE_NOOP("ConsoleText", "连接");
inline constexpr std::string_view kDisconnectCaption = QT_TRANSLATE_NOOP("ConsoleText", "断开");
inline constexpr std::string_view kEnableCaption = QT_TRANSLATE_NOOP("ConsoleText", "电机使能");
inline constexpr std::string_view kReleaseCaption = QT_TRANSLATE_NOOP("ConsoleText", "电机释放");
inline constexpr std::string_view kClearFaultCaption = QT_TRANSLATE_NOOP("ConsoleText", "清除故障");
inline constexpr std::string_view kUpdateCaption = QT_TRANSLATE_NOOP("ConsoleText", "更新参数");
inline constexpr std::string_view kSaveToFlashCaption =
    QT_TRANSLATE_NOOP("ConsoleText", "保存到flash");
inline constexpr std::string_view kReadOnceCaption = QT_TRANSLATE_NOOP("ConsoleText", "读一次");
inline constexpr std::string_view kParamWindowTitle = QT_TRANSLATE_NOOP("ConsoleText", "参数表");

inline constexpr std::string_view kOpenPortFailedText =
    QT_TRANSLATE_NOOP("ConsoleText", "打开串口失败，请检查配置或接线");
inline constexpr std::string_view kDriveSilentText =
    QT_TRANSLATE_NOOP("ConsoleText", "与驱动器通讯失败");
inline constexpr std::string_view kConnectedToDriveText =
    QT_TRANSLATE_NOOP("ConsoleText", "连接到驱动器");

// The line's rate when the baud cell is empty: the drives' and the simulator's default.
inline constexpr std::string_view kDefaultBaudText = "115200";

// What the main window does with its timers 1 (monitor), 2 (link state) and 3 (feed).
enum class TimerAction { None, Start, Stop };

struct ParamActionResult {
  bool ok = true;                  // every exchange the action needed was answered
  std::string failure;             // one line for a person when !ok; the window shows none of it
  std::vector<StatusText> status;  // status bar changes, in order
  std::vector<int> changedRows;    // value cells that got new texts
  TimerAction mainTimers = TimerAction::None;
  bool redrawGrid = false;
  // "更新参数" wrote nothing: this row's text is not one the row takes.
  std::optional<int> refusedRow;
  // The port would not open, and the library says why.
  PortOpenProblem openProblem = PortOpenProblem::Other;
};

class ParamTableModel {
 public:
  // Fills the value cells from the kept texts and the link's drive address, and the captions
  // from its connection and enable state, as the window does when it first opens. Every
  // operation works on `link`.
  explicit ParamTableModel(DriveLink& link, std::vector<std::string> portList = {});

  DriveLink& Link() const { return link_; }

  const std::vector<std::string>& PortList() const { return portList_; }
  const std::string& Cell(int row) const;
  void SetCell(int row, std::string text);

  const std::string& ConnectCaption() const { return connectCaption_; }
  const std::string& EnableCaption() const { return enableCaption_; }

  // Connect / disconnect button: opens the port of row 1 at the baud rate of row 2 (115200 when
  // the cell is empty, which then shows it), finds the check mode, reads the run mode and
  // everything else; or closes the port.
  ParamActionResult PressConnect();
  // The port failed under the link (device unplugged): closes it, so that the next press of
  // the connect button opens it afresh, and says the link is down.
  ParamActionResult PortLost();
  // "读一次": reads every parameter pair, stopping at the first unanswered one.
  ParamActionResult ReadOnce();
  // "更新参数": writes every parameter from the cells, stopping at the first refused write.
  // Writes nothing at all while a cell holds a text its row does not take (RefusedRow).
  ParamActionResult Update();
  // The first written row whose cell is not an entry of its list or a whole number in its range.
  std::optional<int> RefusedRow() const;
  // Enable / release button: whichever its caption offers.
  ParamActionResult PressEnable();
  ParamActionResult Enable();
  ParamActionResult Release();
  ParamActionResult ClearFault();
  ParamActionResult SaveToFlash();

 private:
  bool Detect(ParamActionResult& result);
  // Enable (true) or Release (false).
  ParamActionResult SwitchMotor(bool enable);
  void SetRow(ParamActionResult& result, int row, std::string text);
  void SetEnabled(bool enabled);

  DriveLink& link_;
  std::vector<std::string> portList_;
  std::array<std::string, kParamTableRows> cells_;
  std::string connectCaption_;
  std::string enableCaption_;
};

}  // namespace qlx
