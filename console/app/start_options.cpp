/*
 * Parses qlx's command line into StartOptions with the shared option parser: each option's
 * callback checks its value and sets one field, and a thrown OptionError becomes the error text
 * and an empty result. MayHoldQtOptions lets main put off judging a line that may carry Qt's
 * single-dash options until QApplication has taken them out.
 */
#include "console/app/start_options.h"

#include <string>
#include <vector>

#include "common/options/option_parser.h"
#include "common/options/option_values.h"

namespace qlx::app {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The callbacks keep a reference to `options`, so the parser must not be used after it is gone;
// ParseStartOptions builds and uses it within one expression.
options::OptionParser StartOptionParser(StartOptions& options) {
  options::OptionParser parser;
  parser
      .Value("--port",
             [&options](const std::string& value) {
               // An empty value, as from --port=, is refused rather than clearing the row.
               if (value.empty()) throw options::OptionError("--port needs a device path");
               options.port = FromUtf8(value);
             })
      .Value("--baud",
             [&options](const std::string& value) {
               // The rates the parameter table's baud cell offers.
               options::Choice("--baud", value, {"9600", "19200", "38400", "57600", "115200"});
               // Choice throws for any rate not in the list, so only a listed rate reaches this
               // line.
               options.baud = FromUtf8(value);
             })
      .Value("--lang",
             [&options](const std::string& value) {
               options::Choice("--lang", value, {"zh", "en"});
               options.language = platform::LanguageFromCode(value);
             })
      .Flag({"--connect"}, [&options] { options.connect = true; })
      .Flag({"-h", "--help"}, [&options] { options.help = true; })
      .Flag({"--version"}, [&options] { options.version = true; })
      .Positional([&options](const std::string& file) {
        // A file is already set, so this is a second positional argument; an empty first name has
        // already thrown below, so isEmpty means no file yet.
        if (!options.file.isEmpty()) {
          throw options::OptionError("give one trajectory file to open, not several");
        }
        if (file.empty()) throw options::OptionError("the file to open has an empty name");
        options.file = FromUtf8(file);
      });
  return parser;
}

}  // namespace

std::optional<StartOptions> ParseStartOptions(const QStringList& arguments, QString* error) {
  std::vector<std::string> words;
  // Starts at 1 to skip the program name; the words are UTF-8, and FromUtf8 turns values back.
  for (qsizetype i = 1; i < arguments.size(); ++i) words.push_back(arguments[i].toStdString());
  StartOptions options;
  // On an error the partly filled options are dropped and only the reason is passed back.
  try {
    StartOptionParser(options).Parse(words);
  } catch (const options::OptionError& refused) {
    if (error) *error = QString::fromStdString(refused.what());
    return std::nullopt;
  }
  return options;
}

QString StartOptionsHelp() {
  return QStringLiteral(
      "usage: qlx [--port PATH|COMn|tcp://HOST:PORT] [--baud 9600|19200|38400|57600|115200]\n"
      "           [--connect] [--lang zh|en] [FILE]\n"
      "  FILE          a speed-position file to load into the main window at start\n"
      "  --port PATH   preselect the serial port of the parameter table (row 1): a device,\n"
      "                COMn, or tcp://HOST:PORT for a drive behind a network serial server\n"
      "                (ser2net in raw TCP mode)\n"
      "  --baud B      preselect its baud rate (row 2; an empty cell connects at 115200)\n"
      "  --connect     connect to the drive as soon as the parameter window opens\n"
      "  --lang L      the windows' language: zh (Chinese, the default) or en (English);\n"
      "                beats QLX_LANG=L, which beats the choice of the menu 语言 (Language)\n"
      "  --version     print the version and exit\n"
      "  -h, --help    print this text and exit\n"
      "Options take their value as the next argument or after '=' (--port=/dev/ttyUSB0).\n"
      "The windows need a display; without one, qlxctl does the drive operations from a shell.\n"
      "Settings live in SysConfig.ini: beside qlx when it runs from a folder of your own (a\n"
      "build tree), else in the user's configuration folder; QLX_CONFIG_DIR names another.\n");
}

bool MayHoldQtOptions(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // After --, every word is a positional argument, so no Qt option can follow.
    if (argument == QLatin1String("--")) return false;
    // For example, -style counts if LooksLikeOption accepts it, while --port, -h and a lone - do
    // not.
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' && argument != "-h" &&
        options::LooksLikeOption(argument.toStdString())) {
      return true;
    }
  }
  return false;
}

}  // namespace qlx::app
