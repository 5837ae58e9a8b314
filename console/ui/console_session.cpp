/*
 * Sets up the link library around the session and ends the link thread when the session goes.
 * Drive address, connected and motor-enabled changes emit their signal only when the value really
 * changes, so setting the same value twice emits nothing.
 */
#include "console/ui/console_session.h"

#include <kolvane.h>

namespace qlx::ui {

ConsoleSession::LibraryUse::LibraryUse() { InitLib(); }

ConsoleSession::LibraryUse::~LibraryUse() {
  // CloseCom runs before ExitLib, so the port is closed while the library is still set up.
  CloseCom();
  ExitLib();
}

ConsoleSession::ConsoleSession(QObject* parent)
    : QObject(parent), thread_(std::make_unique<LinkThread>(link_)) {}

ConsoleSession::~ConsoleSession() { EndLinkThread(); }

void ConsoleSession::EndLinkThread() { thread_->Stop(); }

void ConsoleSession::SetDriveAddress(std::int32_t address) {
  if (settings_.driveAddress == address) return;
  settings_.driveAddress = address;
  emit driveAddressChanged(address);
}

void ConsoleSession::SetConnected(bool connected) {
  if (connected_ == connected) return;
  connected_ = connected;
  emit connectedChanged(connected);
}

void ConsoleSession::SetMotorEnabled(bool enabled) {
  if (motorEnabled_ == enabled) return;
  motorEnabled_ = enabled;
  emit motorEnabledChanged(enabled);
}

}  // namespace qlx::ui
