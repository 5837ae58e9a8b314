/*
 * Reads a command line against options declared beforehand with Flag, Value, Positional and
 * PassUnknownAfterFirstPositional. Each declaration is appended to declared_ in order, and Find
 * returns the first entry listing a name, so an earlier declaration of a duplicate name wins.
 * Parse walks the arguments once and records each option under its first declared name. It calls
 * that option's handler at once, so handlers run in command-line order, and a later error throws
 * after earlier handlers have already run. Every message that quotes an argument passes it through
 * PrintableText.
 */
#include "common/options/option_parser.h"

#include <algorithm>

#include "common/printable_text.h"

namespace qlx::options {

namespace {

// "--name=value" splits at its first '='; a single-dash argument ("-h") never carries a value.
struct SplitArgument {
  std::string_view name;
  std::optional<std::string> inlineValue;
};

SplitArgument Split(std::string_view argument) {
  const std::size_t equals = argument.find('=');
  // "--rate=5" gives name "--rate" and value "5", and "--rate=" gives an empty value. "-r=5" stays
  // whole and is looked up under that full text, so it matches no declared "-r".
  if (!argument.starts_with("--") || equals == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, equals), std::string(argument.substr(equals + 1))};
}

}  // namespace

OptionParser& OptionParser::Flag(std::initializer_list<std::string_view> names, OnFlag onSeen) {
  Declared option;
  for (std::string_view name : names) option.names.emplace_back(name);
  option.onFlag = std::move(onSeen);
  declared_.push_back(std::move(option));
  return *this;
}

OptionParser& OptionParser::Value(std::string_view name, OnValue onValue) {
  Declared option;
  option.names.emplace_back(name);
  option.takesValue = true;
  option.onValue = std::move(onValue);
  declared_.push_back(std::move(option));
  return *this;
}

OptionParser& OptionParser::Positional(OnPositional onArgument) {
  positional_ = std::move(onArgument);
  return *this;
}

OptionParser& OptionParser::PassUnknownAfterFirstPositional() {
  passUnknown_ = true;
  return *this;
}

const OptionParser::Declared* OptionParser::Find(std::string_view name) const {
  for (const Declared& option : declared_) {
    if (std::find(option.names.begin(), option.names.end(), name) != option.names.end()) {
      return &option;
    }
  }
  return nullptr;
}

ParsedArguments OptionParser::Parse(const std::vector<std::string>& arguments) const {
  ParsedArguments parsed;
  bool optionsEnded = false;
  // Without a Positional call, positional_ is empty and any positional argument throws. After
  // Positional() with no handler, the argument is still recorded, just with no callback.
  const auto takePositional = [&](const std::string& argument) {
    if (!positional_) {
      throw OptionError("unexpected argument '" + PrintableText(argument) + "'");
    }
    parsed.positional.push_back(argument);
    if (*positional_) (*positional_)(argument);
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Once "--" has been seen, every argument is positional, including a second "--". Before it,
    // "-", "-5" and "-.5" are positional because LooksLikeOption refuses them.
    if (optionsEnded || !LooksLikeOption(argument)) {
      takePositional(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const SplitArgument split = Split(argument);
    const Declared* option = Find(split.name);
    if (option == nullptr) {
      // Unknown options pass only once a positional argument has been taken. "qlxctl run
      // --its-option" keeps "--its-option" as positional, while "qlxctl --its-option run" throws.
      if (passUnknown_ && !parsed.positional.empty()) {
        takePositional(argument);
        continue;
      }
      throw OptionError(UnknownOptionText(split.name));
    }
    GivenOption given{option->names.front(), std::nullopt};
    if (!option->takesValue) {
      // A flag given an inline value, such as "--help=1", is refused rather than having the value
      // silently dropped.
      if (split.inlineValue) {
        throw OptionError(PrintableText(split.name) + " takes no value");
      }
      parsed.options.push_back(given);
      if (option->onFlag) option->onFlag();
      continue;
    }
    if (split.inlineValue) {
      given.value = *split.inlineValue;
    } else if (i + 1 < arguments.size()) {
      given.value = arguments[++i];
    } else {
      throw OptionError(MissingValueText(option->names.front()));
    }
    parsed.options.push_back(given);
    if (option->onValue) option->onValue(*given.value);
  }
  return parsed;
}

bool LooksLikeOption(std::string_view argument) {
  // "-" alone is too short and so is not an option. A '-' followed by a digit or '.' reads as a
  // negative number, so "-5" and "-.5" are values, while "-x" and "--" are options.
  if (argument.size() < 2 || argument.front() != '-') return false;
  const char next = argument[1];
  return !((next >= '0' && next <= '9') || next == '.');
}

std::string UnknownOptionText(std::string_view name) {
  return "unknown option " + PrintableText(name);
}

std::string MissingValueText(std::string_view name) {
  return PrintableText(name) + " needs a value";
}

std::string UsageErrorLine(std::string_view program, std::string_view message) {
  const std::string name(program);
  return name + ": " + PrintableText(message) + " (see " + name + " --help)";
}

}  // namespace qlx::options
