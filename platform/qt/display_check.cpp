/*
 * Lets a window program fail plainly when no display can be reached. DisplayNamed checks
 * beforehand whether Qt has any display to try, and NoDisplayText builds the message.
 * DisplayFailureGuard installs a Qt message handler that prints that message and exits with status
 * 1 on a fatal message, and puts the previous handler back when it ends. The guard keeps its text
 * and the prior handler in file-wide variables, so only one guard can be in effect.
 */
#include "platform/qt/display_check.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/printable_text.h"

namespace qlx::platform {

namespace {

std::string failureText;
QtMessageHandler previousHandler = nullptr;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    // Messages that are not fatal still reach the handler that was installed before, so ordinary
    // warnings keep their usual output.
    if (previousHandler != nullptr) previousHandler(type, context, message);
    return;
  }
  std::fputs(failureText.c_str(), stderr);
  std::fflush(stderr);
  // _Exit ends the process at once, without atexit handlers or destructors, so the abort the fatal
  // message would lead to never happens.
  std::_Exit(1);
}

}  // namespace

bool DisplayNamed(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return true;
    }
  }
  return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

std::string NoDisplayText(const std::string& program, const std::string& what,
                          const std::string& hint) {
  std::string reason = "DISPLAY and WAYLAND_DISPLAY are empty";
  // The names are tried in this order and the last one set wins, so DISPLAY is named over
  // WAYLAND_DISPLAY, and both are named over QT_QPA_PLATFORM.
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    if (Set(name))
      reason = std::string("cannot start on ") + name + "=" + PrintableText(std::getenv(name));
  }
  return program + ": no display (" + reason + "): " + what + " cannot open.\n" + hint + "\n";
}

DisplayFailureGuard::DisplayFailureGuard(std::string text) {
  failureText = std::move(text);
  previousHandler = qInstallMessageHandler(EndOnFatal);
}

DisplayFailureGuard::~DisplayFailureGuard() { qInstallMessageHandler(previousHandler); }

}  // namespace qlx::platform
