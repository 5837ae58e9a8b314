// What the parameter window shows for each operation of its table: status texts, the main
// window's timers and the captions of its two toggling buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/params/param_presenter.h"

namespace qlx {
namespace {

// A complete connect: port opened, drive answered, run mode read, and the read reached its end.
ParamActionResult Connected(std::string runMode) {
  ParamActionResult result;
  result.link = LinkChange::Opened;
  result.driveAnswered = true;
  result.runModeText = std::move(runMode);
  result.reachedEnd = true;
  return result;
}

// Only the link change and the ok flag are set; the drive answer and the run mode stay empty.
ParamActionResult WithLink(LinkChange link, bool ok = false) {
  ParamActionResult result;
  result.ok = ok;
  result.link = link;
  return result;
}

// A drive reply that may report the motor's enabled state; with nullopt the enable caption keeps
// its previous text.
ParamActionResult Answered(std::optional<bool> enabled = std::nullopt) {
  ParamActionResult result;
  result.driveAnswered = true;
  result.motorEnabled = enabled;
  return result;
}

// The connected and enabled flags seed the presenter before Apply; status and timers are what
// Apply returns, and the two captions are read afterwards.
struct Case {
  const char* name;
  bool connected, enabled;  // before
  ParamAction action;
  ParamActionResult result;
  std::vector<StatusText> status;
  TimerAction timers;
  const char* connectCaption;  // after
  const char* enableCaption;
  // Gives each parameterised run its case name in failure output.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class PresenterTest : public testing::TestWithParam<Case> {};

TEST_P(PresenterTest, ShowsWhatTheActionDid) {
  const Case& c = GetParam();
  ParamPresenter presenter(c.connected, c.enabled);
  const ParamShown shown = presenter.Apply(c.action, c.result);
  EXPECT_EQ(shown.status, c.status);
  EXPECT_EQ(shown.mainTimers, c.timers);
  EXPECT_EQ(presenter.ConnectCaption(), c.connectCaption);
  EXPECT_EQ(presenter.EnableCaption(), c.enableCaption);
}

// Link-state entries shared by the connect, disconnect and port-loss cases.
const StatusText kLinkUp{1, "连接", kGreen};
const StatusText kLinkDown{1, "断开", kRed};

// Main timers start only when the connect read reached its end, and the run-mode entry appears
// only with a run-mode text. A failed or silent connect shows its reason before the link-down
// entry and keeps the connect caption. Disconnect stops the timers, while a lost port leaves them
// alone but resets both captions. An empty result, as for a port still present or a silent drive,
// shows nothing and changes no caption. Saving to flash shows no status even when answered.
INSTANTIATE_TEST_SUITE_P(
    Actions, PresenterTest,
    testing::Values(
        Case{"Connect",
             false,
             false,
             ParamAction::Connect,
             Connected("内置正弦曲线"),
             {kLinkUp, {5, "连接到驱动器", kLightGrey}, {4, "内置正弦曲线", kLightGrey}},
             TimerAction::Start,
             "断开",
             "电机使能"},
        Case{"ConnectedButReadingStopped",
             false,
             false,
             ParamAction::Connect,
             WithLink(LinkChange::Opened),
             {kLinkUp, {5, "连接到驱动器", kLightGrey}},
             TimerAction::None,
             "断开",
             "电机使能"},
        Case{"PortWouldNotOpen",
             false,
             false,
             ParamAction::Connect,
             WithLink(LinkChange::OpenFailed),
             {{5, "打开串口失败，请检查配置或接线", kLightGrey}, kLinkDown},
             TimerAction::None,
             "连接",
             "电机使能"},
        Case{"DriveSilent",
             false,
             false,
             ParamAction::Connect,
             WithLink(LinkChange::DriveSilent),
             {{5, "与驱动器通讯失败", kLightGrey}, kLinkDown},
             TimerAction::None,
             "连接",
             "电机使能"},
        Case{"Disconnect",
             true,
             false,
             ParamAction::Disconnect,
             WithLink(LinkChange::Closed, true),
             {kLinkDown},
             TimerAction::Stop,
             "连接",
             "电机使能"},
        Case{"PortLost",
             true,
             true,
             ParamAction::PortLost,
             WithLink(LinkChange::Closed),
             {kLinkDown},
             TimerAction::None,
             "连接",
             "电机释放"},
        Case{"PortStillThere",
             true,
             false,
             ParamAction::PortLost,
             {},
             {},
             TimerAction::None,
             "断开",
             "电机使能"},
        Case{"ReadOnceFindsTheDriveEnabled",
             true,
             false,
             ParamAction::ReadOnce,
             [] {
               // A one-off read that finds the motor enabled flips the enable caption just as an
               // Enable does.
               ParamActionResult r = Answered(true);
               r.runModeText = "实时数据";
               return r;
             }(),
             {{4, "实时数据", kLightGrey}},
             TimerAction::None,
             "断开",
             "电机释放"},
        Case{"Enable",
             true,
             false,
             ParamAction::Enable,
             Answered(true),
             {{3, "使能", kGreen}},
             TimerAction::None,
             "断开",
             "电机释放"},
        Case{"Release",
             true,
             true,
             ParamAction::Release,
             Answered(false),
             {{3, "释放", kRed}},
             TimerAction::None,
             "断开",
             "电机使能"},
        Case{"EnableOfASilentDrive",
             true,
             false,
             ParamAction::Enable,
             {},
             {},
             TimerAction::None,
             "断开",
             "电机使能"},
        Case{"ClearFault",
             true,
             false,
             ParamAction::ClearFault,
             Answered(),
             {{5, "清除故障", kLightGrey}},
             TimerAction::None,
             "断开",
             "电机使能"},
        Case{"SaveToFlash",
             true,
             false,
             ParamAction::SaveToFlash,
             Answered(),
             {},
             TimerAction::None,
             "断开",
             "电机使能"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each button's action follows the presenter's state: after a connect it offers Disconnect, and
// SetMotorEnabled alone switches the enable button to Release along with its caption.
TEST(Presenter, TheToggleButtonsDoWhatTheirCaptionsSay) {
  ParamPresenter presenter(false, false);
  EXPECT_EQ(presenter.ConnectAction(), ParamAction::Connect);
  EXPECT_EQ(presenter.EnableAction(), ParamAction::Enable);
  presenter.Apply(ParamAction::Connect, Connected("实时数据"));
  EXPECT_EQ(presenter.ConnectAction(), ParamAction::Disconnect);
  presenter.SetMotorEnabled(true);
  EXPECT_EQ(presenter.EnableAction(), ParamAction::Release);
  EXPECT_EQ(presenter.EnableCaption(), "电机释放");
}

}  // namespace
}  // namespace qlx
