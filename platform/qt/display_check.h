// Starting a window program on a machine without a display: Qt's platform plugin would abort
// the process (SIGABRT) with a long text about plugins. These say "no display" and how to work
// without one, and end the program with status 1.
#pragma once

#include <string>

namespace qlx::platform {

// True when Qt can be expected to find a display: a platform is named (-platform, or
// QT_QPA_PLATFORM), or DISPLAY or WAYLAND_DISPLAY is set.
bool DisplayNamed(int argc, char** argv);

// "PROGRAM: no display (why): WHAT cannot open." and the hint on the next line; why names the
// variable that failed, or says none is set.
std::string NoDisplayText(const std::string& program, const std::string& what,
                          const std::string& hint);

// While it lives, a fatal message of Qt (a platform plugin that cannot reach the display named
// in DISPLAY, say) ends the program with status 1 and `text` on stderr instead of an abort. Made
// around the construction of the QApplication; one at a time.
class DisplayFailureGuard {
 public:
  explicit DisplayFailureGuard(std::string text);
  ~DisplayFailureGuard();
  DisplayFailureGuard(const DisplayFailureGuard&) = delete;
  DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

}  // namespace qlx::platform
