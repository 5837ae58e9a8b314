#include "console/app/start_options.h"

namespace qlx::app {

namespace {

const QStringList kBaudRates{"9600", "19200", "38400", "57600", "115200"};

}  // namespace

std::optional<StartOptions> ParseStartOptions(const QStringList& arguments, QString* error) {
  StartOptions options;
  auto fail = [error](const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString option = arguments[i];
    std::optional<QString> inlineValue;
    if (option.startsWith(QLatin1String("--")) && option.contains('=')) {
      inlineValue = option.section('=', 1);
      option = option.section('=', 0, 0);
    }
    auto value = [&](QString& target) -> bool {
      if (inlineValue) {
        target = *inlineValue;
      } else if (i + 1 < arguments.size()) {
        target = arguments[++i];
      } else {
        return false;
      }
      return true;
    };
    if (option == QLatin1String("--port")) {
      if (!value(options.port) || options.port.isEmpty()) return fail("--port needs a device path");
    } else if (option == QLatin1String("--baud")) {
      if (!value(options.baud)) return fail("--baud needs a rate");
      if (!kBaudRates.contains(options.baud)) {
        return fail("--baud takes " + kBaudRates.join(", ") + ", not '" + options.baud + "'");
      }
    } else if (option == QLatin1String("--lang")) {
      QString code;
      if (!value(code)) return fail("--lang needs a language (zh or en)");
      options.language = platform::LanguageFromCode(code.toStdString());
      if (!options.language) return fail("--lang takes zh or en, not '" + code + "'");
    } else if (option == QLatin1String("--connect") && !inlineValue) {
      options.connect = true;
    } else if ((option == QLatin1String("--help") || option == QLatin1String("-h")) &&
               !inlineValue) {
      options.help = true;
    } else if (option == QLatin1String("--version") && !inlineValue) {
      options.version = true;
    } else {
      return fail("unknown option " + arguments[i] + " (qlx --help lists them)");
    }
  }
  return options;
}

QString StartOptionsHelp() {
  return QStringLiteral(
      "usage: qlx [--port PATH|COMn|tcp://HOST:PORT] [--baud 9600|19200|38400|57600|115200]\n"
      "           [--connect] [--lang zh|en]\n"
      "  --port PATH   preselect the serial port of the parameter table (row 1): a device,\n"
      "                COMn, or tcp://HOST:PORT for a drive behind a network serial server\n"
      "                (ser2net in raw TCP mode)\n"
      "  --baud B      preselect its baud rate (row 2; an empty cell connects at 115200)\n"
      "  --connect     connect to the drive as soon as the parameter window opens\n"
      "  --lang L      the windows' language: zh (Chinese, the default) or en (English);\n"
      "                beats QLX_LANG=L, which beats the choice of the menu 语言 (Language)\n"
      "  --version     print the version and exit\n"
      "  -h, --help    print this text and exit\n"
      "Settings live in SysConfig.ini: beside qlx when it runs from a folder of your own (a\n"
      "build tree), else in the user's configuration folder; QLX_CONFIG_DIR names another.\n");
}

bool MayHoldQtOptions(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && argument != "-h") {
      return true;
    }
  }
  return false;
}

}  // namespace qlx::app
