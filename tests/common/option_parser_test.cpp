// The command-line reading all four programs share: both value forms, flags, positional
// arguments, "--", and the wording of each mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/options/option_parser.h"

namespace qlx::options {
namespace {

using Words = std::vector<std::string>;

// A parser like a program's: --port and --count take values, --connect and -h/--help do not,
// and positional arguments are taken.
struct Collected {
  std::string port;
  std::string count;
  int connects = 0;
  bool help = false;
  Words files;
};

OptionParser TestParser(Collected& c) {
  OptionParser parser;
  parser.Value("--port", [&c](const std::string& v) { c.port = v; })
      .Value("--count", [&c](const std::string& v) { c.count = v; })
      .Flag({"--connect"}, [&c] { ++c.connects; })
      .Flag({"-h", "--help"}, [&c] { c.help = true; })
      .Positional([&c](const std::string& a) { c.files.push_back(a); });
  return parser;
}

TEST(OptionParser, ReadsBothValueFormsFlagsAndPositionalArgumentsInOrder) {
  const struct {
    Words arguments;
    std::string port;
    std::string count;
    int connects;
    bool help;
    Words files;
  } cases[] = {
      {{}, "", "", 0, false, {}},
      {{"--port", "/dev/ttyUSB0"}, "/dev/ttyUSB0", "", 0, false, {}},
      {{"--port=/dev/ttyUSB0"}, "/dev/ttyUSB0", "", 0, false, {}},
      // The text after the first '=' is the value, '=' and all.
      {{"--port=tcp://h:1=2"}, "tcp://h:1=2", "", 0, false, {}},
      {{"--port="}, "", "", 0, false, {}},
      // The next argument is the value, whatever it looks like, as getopt takes it.
      {{"--port", "--connect"}, "--connect", "", 0, false, {}},
      {{"--count", "-5"}, "", "-5", 0, false, {}},
      {{"--connect", "a.txt", "--connect"}, "", "", 2, false, {"a.txt"}},
      {{"-h"}, "", "", 0, true, {}},
      // The last of two values wins; the handler sees both.
      {{"--port", "a", "--port=b"}, "b", "", 0, false, {}},
      // Negative numbers and "-" alone are arguments, not options.
      {{"-5", "-.5", "-"}, "", "", 0, false, {"-5", "-.5", "-"}},
      // "--" ends the options: a file may start with '-'.
      {{"--", "--connect", "-x"}, "", "", 0, false, {"--connect", "-x"}},
  };
  for (const auto& c : cases) {
    Collected got;
    const ParsedArguments parsed = TestParser(got).Parse(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(got.port, c.port) << shown;
    EXPECT_EQ(got.count, c.count) << shown;
    EXPECT_EQ(got.connects, c.connects) << shown;
    EXPECT_EQ(got.help, c.help) << shown;
    EXPECT_EQ(got.files, c.files) << shown;
    EXPECT_EQ(parsed.positional, c.files) << shown;
  }
}

TEST(OptionParser, ReportsWhatWasGivenUnderTheFirstName) {
  Collected ignored;
  const ParsedArguments parsed =
      TestParser(ignored).Parse({"-h", "--port=x", "f", "--connect", "--count", "3"});
  ASSERT_EQ(parsed.options.size(), 4u);
  EXPECT_EQ(parsed.options[0].name, "-h");
  EXPECT_FALSE(parsed.options[0].value.has_value());
  EXPECT_EQ(parsed.options[1].name, "--port");
  EXPECT_EQ(parsed.options[1].value, "x");
  EXPECT_EQ(parsed.options[3].name, "--count");
  EXPECT_EQ(parsed.options[3].value, "3");
}

// One wording per mistake, with the argument quoted printably.
TEST(OptionParser, EachMistakeHasItsOneMessage) {
  const std::pair<Words, std::string> cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--frobnicate=3"}, "unknown option --frobnicate"},
      {{"-x"}, "unknown option -x"},
      {{"--x\x1b[2J"}, "unknown option --x\\x1B[2J"},
      {{"--port"}, "--port needs a value"},
      {{"--connect", "--count"}, "--count needs a value"},
      {{"--connect=yes"}, "--connect takes no value"},
      {{"--help=1"}, "--help takes no value"},
  };
  for (const auto& [arguments, message] : cases) {
    Collected ignored;
    try {
      TestParser(ignored).Parse(arguments);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(arguments);
    } catch (const OptionError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  OptionParser noPositional;
  noPositional.Flag({"--connect"});
  EXPECT_THROW(
      {
        try {
          noPositional.Parse({"--connect", "stray"});
        } catch (const OptionError& error) {
          EXPECT_STREQ(error.what(), "unexpected argument 'stray'");
          throw;
        }
      },
      OptionError);
}

// qlxctl COMMAND --its-option: after the command, options the global parser does not know are
// the command's, passed on in place; before it they are refused.
TEST(OptionParser, UnknownOptionsAfterTheFirstPositionalCanBePassedOn) {
  std::string port;
  Words rest;
  OptionParser parser;
  parser.Value("--port", [&port](const std::string& v) { port = v; })
      .Positional([&rest](const std::string& a) { rest.push_back(a); })
      .PassUnknownAfterFirstPositional();
  parser.Parse({"stream", "f.txt", "--points=5", "--port", "p", "--run", "-1"});
  EXPECT_EQ(port, "p");
  EXPECT_EQ(rest, (Words{"stream", "f.txt", "--points=5", "--run", "-1"}));
  EXPECT_THROW(parser.Parse({"--points", "5", "stream"}), OptionError);
}

TEST(OptionParser, UsageErrorLineNamesTheProgramAndItsHelp) {
  EXPECT_EQ(UsageErrorLine("qlxctl", "unknown option --x"),
            "qlxctl: unknown option --x (see qlxctl --help)");
  EXPECT_EQ(UsageErrorLine("qlx", "bad\nline"), "qlx: bad\\x0Aline (see qlx --help)");
}

}  // namespace
}  // namespace qlx::options
