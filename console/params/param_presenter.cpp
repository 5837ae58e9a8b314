/*
 * Turns each parameter-window action and its outcome into status-bar changes and a timer command.
 * It also tracks whether the link is up and the motor enabled, and these two states pick the
 * captions and actions of the toggling buttons.
 */
#include "console/params/param_presenter.h"

#include <string>

namespace qlx {

namespace {

StatusText Message(std::string_view text) {
  return {status_part::kMessage, std::string(text), kLightGrey};
}

StatusText LinkDown() { return {status_part::kLink, std::string(kLinkDownText), kRed}; }

}  // namespace

std::string_view ParamPresenter::ConnectCaption() const {
  return connected_ ? kDisconnectCaption : kConnectCaption;
}

std::string_view ParamPresenter::EnableCaption() const {
  return motorEnabled_ ? kReleaseCaption : kEnableCaption;
}

ParamShown ParamPresenter::Apply(ParamAction action, const ParamActionResult& result) {
  ParamShown shown;
  // Any action whose result reports an enable state updates it first.
  if (result.motorEnabled) motorEnabled_ = *result.motorEnabled;
  switch (action) {
    case ParamAction::Connect:
      switch (result.link) {
        case LinkChange::OpenFailed:
          shown.status = {Message(kOpenPortFailedText), LinkDown()};
          connected_ = false;
          break;
        case LinkChange::DriveSilent:
          shown.status = {Message(kDriveSilentText), LinkDown()};
          connected_ = false;
          break;
        case LinkChange::Opened:
          shown.status = {{status_part::kLink, std::string(kLinkUpText), kGreen},
                          Message(kConnectedToDriveText)};
          connected_ = true;
          break;
        // Other link outcomes of a connect leave the status and connection state as they were.
        default: break;
      }
      break;
    case ParamAction::Disconnect:
      shown.status = {LinkDown()};
      // Disconnecting stops the main window's timers whatever the result holds.
      shown.mainTimers = TimerAction::Stop;
      connected_ = false;
      break;
    case ParamAction::PortLost:
      // A lost port changes nothing unless the result reports the link closed.
      if (result.link == LinkChange::Closed) {
        shown.status = {LinkDown()};
        connected_ = false;
      }
      break;
    case ParamAction::Enable:
    case ParamAction::Release:
      // The outcome does not change what is shown: the main window's link check corrects it
      // from register 40.
      if (result.driveAnswered) {
        const bool enabled = action == ParamAction::Enable;
        shown.status = {enabled
                            ? StatusText{status_part::kEnable, std::string(kEnabledText), kGreen}
                            : StatusText{status_part::kEnable, std::string(kReleasedText), kRed}};
      }
      break;
    case ParamAction::ClearFault:
      if (result.driveAnswered) shown.status = {Message(kClearFaultCaption)};
      break;
    case ParamAction::ReadOnce:
    case ParamAction::Update:
    case ParamAction::SaveToFlash: break;
  }
  // A reported run mode text is appended last, whatever the action was.
  if (result.runModeText) {
    shown.status.push_back({status_part::kRunMode, *result.runModeText, kLightGrey});
  }
  // Timers start only for a connect whose result says it reached its end; this check is separate
  // from the link outcome.
  if (action == ParamAction::Connect && result.reachedEnd) shown.mainTimers = TimerAction::Start;
  return shown;
}

}  // namespace qlx
