#include "command_line.h"

#include <array>
#include <utility>

namespace {

struct FormulaOption {
  const char* name;
  CommandLine::Action action;
};

constexpr std::array<FormulaOption, 3> kFormulaOptions{{
    {"--eval", CommandLine::Action::Evaluate},
    {"--normalise", CommandLine::Action::Normalise},
    {"--derive", CommandLine::Action::Derive},
}};

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

CommandLine Fail(std::string why) {
  CommandLine result;
  result.error = std::move(why);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  bool actionGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      if (actionGiven) return Fail("--help cannot be combined with other options");
      result.action = CommandLine::Action::Help;
      actionGiven = true;
      continue;
    }
    const std::string name = argument.substr(0, argument.find('='));
    const FormulaOption* option = nullptr;
    for (const FormulaOption& candidate : kFormulaOptions) {
      if (name == candidate.name) option = &candidate;
    }
    if (option == nullptr) return Fail("unknown argument: " + argument);
    if (actionGiven) return Fail("give only one of --eval, --normalise, --derive and --help");
    std::string formula;
    if (name.size() < argument.size()) {
      formula = argument.substr(name.size() + 1);
    } else if (i + 1 < arguments.size()) {
      formula = arguments[++i];
    } else {
      return Fail(name + " needs a formula");
    }
    // The result is printed on one line; a formula with line breaks or other control
    // characters is refused rather than echoed into the output.
    if (HasControlCharacter(formula)) return Fail(name + ": the formula contains a control character");
    result.action = option->action;
    result.formula = std::move(formula);
    actionGiven = true;
  }
  return result;
}

std::string UsageText() {
  return "Usage: plotwick [OPTION]\n"
         "Trajectory editor. Without options it opens the editor window.\n"
         "\n"
         "Formula engine (prints the result, or the error text, on one line):\n"
         "  --eval F        numeric value of the formula F\n"
         "  --normalise F   F with its constant parts folded and tidied\n"
         "  --derive F      derivative of F with respect to x, tidied\n"
         "  --help          this text\n"
         "\n"
         "Exit status: 0 on success, 1 when the formula fails, 2 for unusable arguments.\n";
}
