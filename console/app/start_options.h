// The command line of qlx.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "platform/qt/interface_language.h"

namespace qlx::app {

struct StartOptions {
  QString port;          // --port PATH: row 1 of the parameter table (a device path, COMn or
                         // tcp://HOST:PORT)
  QString baud;          // --baud B: row 2
  bool connect = false;  // --connect: connect as soon as the parameter window opens
  QString file;          // FILE: a speed-position file the main window loads at start
  std::optional<platform::Language> language;  // --lang zh|en: the windows' language
  bool help = false;
  bool version = false;
};

// `arguments` as QCoreApplication::arguments() gives them (program name first). Nothing, and
// a reason in `error` (the shared wording of common/options), for an unknown option, a missing
// value, a baud rate the parameter table does not offer, or more than one file.
std::optional<StartOptions> ParseStartOptions(const QStringList& arguments, QString* error);

QString StartOptionsHelp();

// True when an argument may be one of QApplication's own options (-platform, -style,
// -reverse, ...): those start with a single '-', qlx's own with "--" (and -h). Such a command
// line can only be judged once QApplication has taken its options out.
bool MayHoldQtOptions(const QStringList& arguments);

}  // namespace qlx::app
