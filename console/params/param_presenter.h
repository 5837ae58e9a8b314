// What the parameter window makes of its table's operations: the captions of its connect and
// enable buttons, the status texts the main window shows, and the main window's timers. Plain
// logic, without the window, so each action's texts are tested on their own.
#pragma once

#include <string_view>
#include <vector>

#include "console/comm/param_table.h"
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

// The buttons of the parameter window, as operations of its table.
enum class ParamAction {
  Connect,
  Disconnect,
  PortLost,
  ReadOnce,
  Update,
  Enable,
  Release,
  ClearFault,
  SaveToFlash,
};

// What the main window does with its monitor, link state and feed timers.
enum class TimerAction { None, Start, Stop };

// What the window shows after an action.
struct ParamShown {
  std::vector<StatusText> status;  // status bar changes, in order
  TimerAction mainTimers = TimerAction::None;
};

class ParamPresenter {
 public:
  ParamPresenter(bool connected, bool motorEnabled)
      : connected_(connected), motorEnabled_(motorEnabled) {}

  bool Connected() const { return connected_; }
  bool MotorEnabled() const { return motorEnabled_; }
  // The enable state learned elsewhere (the main window's link check).
  void SetMotorEnabled(bool enabled) { motorEnabled_ = enabled; }

  // What the two toggling buttons do now, and say.
  ParamAction ConnectAction() const {
    return connected_ ? ParamAction::Disconnect : ParamAction::Connect;
  }
  ParamAction EnableAction() const {
    return motorEnabled_ ? ParamAction::Release : ParamAction::Enable;
  }
  std::string_view ConnectCaption() const;
  std::string_view EnableCaption() const;

  // Takes the outcome of `action` into the connection and enable state, and says what the window
  // shows for it.
  ParamShown Apply(ParamAction action, const ParamActionResult& result);

 private:
  bool connected_;
  bool motorEnabled_;
};

}  // namespace qlx
