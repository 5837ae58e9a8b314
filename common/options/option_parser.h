// One reading of command lines for every program of the tool set: "--name VALUE" and
// "--name=VALUE" alike, flags without values, positional arguments, "--" before arguments that
// start with '-', and the same message for the same mistake.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::options {

// A command line that cannot be used. The message is one line for the user, with every argument
// it quotes made printable (no control characters reach the terminal).
class OptionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct GivenOption {
  std::string name;                  // the first name the option was declared with
  std::optional<std::string> value;  // for an option that takes a value
};

struct ParsedArguments {
  std::vector<GivenOption> options;     // in the order given
  std::vector<std::string> positional;  // in the order given
};

class OptionParser {
 public:
  using OnFlag = std::function<void()>;
  using OnValue = std::function<void(const std::string& value)>;
  using OnPositional = std::function<void(const std::string& argument)>;

  // An option without a value under one or more names ({"-h", "--help"}). "--name=X" is refused.
  OptionParser& Flag(std::initializer_list<std::string_view> names, OnFlag onSeen = {});
  // An option with a value: the text after '=' in the same argument, or else the next argument,
  // whatever it looks like (so "--eval -x" takes "-x"), as getopt does.
  OptionParser& Value(std::string_view name, OnValue onValue = {});
  // Arguments that are not options are taken; without this, one is refused.
  OptionParser& Positional(OnPositional onArgument = {});
  // From the first positional argument on, options this parser does not know are positional
  // too: they belong to a command that reads its own (qlxctl COMMAND --its-option).
  OptionParser& PassUnknownAfterFirstPositional();

  // Reads `arguments` (without the program name) in order, calling the handlers as it goes.
  // Throws OptionError for an unknown option, a missing value, a flag given a value and an
  // unexpected positional argument; handlers may throw it for their values.
  ParsedArguments Parse(const std::vector<std::string>& arguments) const;

 private:
  struct Declared {
    std::vector<std::string> names;
    bool takesValue = false;
    OnFlag onFlag;
    OnValue onValue;
  };
  const Declared* Find(std::string_view name) const;

  std::vector<Declared> declared_;
  std::optional<OnPositional> positional_;
  bool passUnknown_ = false;
};

// True for an argument that names an option: it starts with '-' and is neither "-" alone nor a
// negative number ("-5", "-.5"), which are values.
bool LooksLikeOption(std::string_view argument);

// The usual mistakes, worded once for all programs.
std::string UnknownOptionText(std::string_view name);
std::string MissingValueText(std::string_view name);

// The line a program prints for a refused command line: "PROGRAM: MESSAGE (see PROGRAM --help)".
std::string UsageErrorLine(std::string_view program, std::string_view message);

}  // namespace qlx::options
