/*
 * Turns the program's arguments into one CommandLine. The shared option parser splits them into
 * named options and bare names. Each option is then judged against those given before it, so help
 * or version, a screenshot, a formula action and the trajectory options shut each other out
 * whatever their order. Trajectory values are only collected in the loop and become a job after
 * it, where their combination is checked as a whole. A bare file name is taken only when no option
 * chose an action, and every failure returns a CommandLine that carries just its error text.
 */
#include "editor/app/command_line.h"

#include <array>
#include <map>
#include <optional>
#include <utility>

#include "common/options/option_parser.h"
#include "common/printable_text.h"

namespace {

// Ties a formula option's name to the action it selects. The same table registers the names with
// the parser and maps a given name back to its action.
struct FormulaOption {
  const char* name;
  CommandLine::Action action;
};

constexpr std::array<FormulaOption, 3> kFormulaOptions{{
    {"--eval", CommandLine::Action::Evaluate},
    {"--normalise", CommandLine::Action::Normalise},
    {"--derive", CommandLine::Action::Derive},
}};

// Bytes are read as unsigned char, so bytes from 0x80 up, as in UTF-8 text, pass. Tab, CR and LF
// are below 0x20 and fail.
bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// Only the error is set; every other member keeps CommandLine's defaults.
CommandLine Fail(std::string why) {
  CommandLine result;
  result.error = std::move(why);
  return result;
}

// Options that make and write a trajectory without the window.
constexpr std::array<const char*, 9> kTrajectoryOptions{"--formula", "--keypoints", "--method",
                                                        "--period",  "--count",     "--mode",
                                                        "--output",  "--csv",       "--png"};

bool IsTrajectoryOption(const std::string& name) {
  for (const char* option : kTrajectoryOptions) {
    if (name == option) return true;
  }
  return false;
}

// Fills the job from the collected option values; returns the reason when they do not make one.
std::string BuildTrajectoryJob(const std::map<std::string, std::string>& values,
                               qlx::TrajectoryJob& job) {
  // Null only for an option not given at all. An option given with an empty value counts as given,
  // so --png= passes the destination check below and is refused later in ParseCommandLine.
  const auto value = [&](const char* name) -> const std::string* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  };
  // Any TrajectoryError thrown while the values are parsed or checked becomes the returned reason.
  try {
    if (value("--formula") != nullptr && value("--keypoints") != nullptr)
      return "give either --formula or --keypoints, not both";
    // This branch is taken only when --keypoints is absent, which the check above ensures.
    // --method is refused here rather than ignored.
    if (const std::string* formula = value("--formula")) {
      if (value("--method") != nullptr) return "--method applies to --keypoints only";
      job.formula = *formula;
    } else if (const std::string* points = value("--keypoints")) {
      job.keyPoints = qlx::ParseKeyPointList(*points);
      if (job.keyPoints->empty()) return "--keypoints needs at least one key point";
      if (const std::string* method = value("--method")) job.method = qlx::ParseMethodName(*method);
    } else {
      return "give --formula or --keypoints";
    }
    // Period and count are stored as the text typed, not converted here.
    if (const std::string* period = value("--period")) job.periodText = *period;
    if (const std::string* count = value("--count")) job.countText = *count;
    if (const std::string* mode = value("--mode")) job.mode = qlx::ParseMotionModeName(*mode);
    if (const std::string* output = value("--output")) job.outputPath = *output;
    if (const std::string* csv = value("--csv")) job.csvPath = *csv;
    // At least one destination is needed. For --png only its presence is checked here, because its
    // path goes into the CommandLine, not the job.
    if (job.outputPath.empty() && job.csvPath.empty() && value("--png") == nullptr)
      return "give --output FILE, --csv FILE or --png FILE";
    // The limits are checked last, once every value is in the job.
    qlx::CheckJobLimits(job);
  } catch (const qlx::TrajectoryError& e) {
    return e.what();
  }
  return {};
}

// The options in the shared reading (common/options): "--name VALUE" or "--name=VALUE"; which
// of them go together is judged below, in the order given.
qlx::options::OptionParser PlotwickOptions() {
  // Flags take no value, and every other option takes one. Bare arguments come back in
  // parsed.positional, which ParseCommandLine takes as the file to open.
  qlx::options::OptionParser parser;
  parser.Flag({"--help", "-h"}).Flag({"--version"}).Value("--lang").Value("--screenshot");
  for (const char* name : kTrajectoryOptions) parser.Value(name);
  for (const FormulaOption& option : kFormulaOptions) parser.Value(option.name);
  return parser.Positional();
}

const FormulaOption* FindFormulaOption(const std::string& name) {
  for (const FormulaOption& candidate : kFormulaOptions) {
    if (name == candidate.name) return &candidate;
  }
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  qlx::options::ParsedArguments parsed;
  try {
    // Anything the parser refuses arrives as an OptionError, and its text becomes the error.
    parsed = PlotwickOptions().Parse(arguments);
  } catch (const qlx::options::OptionError& error) {
    return Fail(error.what());
  }
  CommandLine result;
  // Set once help, version, a screenshot or a formula action was taken. Together with
  // trajectoryValues it lets each later option see what came before it.
  bool actionGiven = false;
  std::map<std::string, std::string> trajectoryValues;
  for (qlx::options::GivenOption& given : parsed.options) {
    const std::string& name = given.name;
    // Help and version refuse any action or trajectory option before them, and any later one
    // refuses them in turn. --lang is not checked against either.
    if (name == "--help" || name == "--version") {
      const bool version = name == "--version";
      if (actionGiven || !trajectoryValues.empty())
        return Fail(name + " cannot be combined with other options");
      result.action = version ? CommandLine::Action::Version : CommandLine::Action::Help;
      actionGiven = true;
      continue;
    }
    std::string value = std::move(*given.value);
    if (name == "--lang") {
      // --lang is checked only against a second --lang, so it goes with every action and with a
      // file to open.
      if (value != "zh" && value != "en")
        return Fail("--lang takes zh or en, not '" + qlx::PrintableText(value) + "'");
      if (!result.language.empty()) return Fail("--lang is given twice");
      result.language = std::move(value);
      continue;
    }
    if (name == "--screenshot") {
      if (actionGiven || !trajectoryValues.empty())
        return Fail("--screenshot cannot be combined with other options");
      if (value.empty()) return Fail("--screenshot needs a file name");
      result.imagePath = std::move(value);
      result.action = CommandLine::Action::Screenshot;
      actionGiven = true;
      continue;
    }
    // Values are only collected here. An earlier action is refused now, and a later formula or
    // screenshot is refused when it comes, because trajectoryValues is no longer empty.
    if (IsTrajectoryOption(name)) {
      if (actionGiven)
        return Fail(name + " cannot be combined with --eval, --normalise, --derive or --help");
      // Values end up in a file's lines and in one-line messages: no line breaks or other
      // control characters.
      if (HasControlCharacter(value))
        return Fail(name + ": the value contains a control character");
      // emplace keeps the first value, so a repeated option fails rather than overwriting it.
      if (!trajectoryValues.emplace(name, std::move(value)).second)
        return Fail(name + " is given twice");
      continue;
    }
    // Every name not handled above is taken as a formula option. A second one, or one after help,
    // version or a screenshot, fails on actionGiven.
    const FormulaOption* option = FindFormulaOption(name);
    if (actionGiven) return Fail("give only one of --eval, --normalise, --derive and --help");
    if (!trajectoryValues.empty())
      return Fail(name + " cannot be combined with trajectory options");
    // The result is printed on one line; a formula with line breaks or other control
    // characters is refused rather than echoed into the output.
    if (HasControlCharacter(value))
      return Fail(name + ": the formula contains a control character");
    result.action = option->action;
    result.formula = std::move(value);
    actionGiven = true;
  }
  // The job is built only after every option was read, so its rules see the whole set of options
  // whatever their order.
  if (!trajectoryValues.empty()) {
    const std::string why = BuildTrajectoryJob(trajectoryValues, result.trajectory);
    if (!why.empty()) return Fail(why);
    result.action = CommandLine::Action::Trajectory;
    if (const auto png = trajectoryValues.find("--png"); png != trajectoryValues.end()) {
      // An empty --png value passed the job's destination check, so it is refused here.
      if (png->second.empty()) return Fail("--png needs a file name");
      result.imagePath = png->second;
    }
  }
  // A file named alone opens in the window, as a desktop's "open with" asks.
  if (!parsed.positional.empty()) {
    if (parsed.positional.size() > 1) return Fail("give one trajectory file to open, not several");
    if (parsed.positional.front().empty()) return Fail("the file to open has an empty name");
    // The action must still be Window. Nothing above sets Window, and --lang is the only option
    // that leaves the action untouched.
    if (result.action != CommandLine::Action::Window)
      return Fail("a file to open (" + qlx::PrintableText(parsed.positional.front()) +
                  ") goes with the window only, not with other options");
    result.openPath = parsed.positional.front();
  }
  return result;
}

// The defaults and limits stated here are not applied in this file, so this text must be kept in
// step with the code that applies them.
std::string UsageText() {
  return "Usage: plotwick [OPTION]... | plotwick [--lang L] [FILE]\n"
         "Trajectory editor. Without options it opens the editor window; with a FILE, a\n"
         "speed-position file, the window shows that trajectory.\n"
         "Options take their value as the next argument or after '=' (--eval=-x).\n"
         "\n"
         "Formula engine (prints the result, or the error text, on one line):\n"
         "  --eval F        numeric value of the formula F\n"
         "  --normalise F   F with its constant parts folded and tidied\n"
         "  --derive F      derivative of F with respect to x, tidied\n"
         "  --help          this text\n"
         "  --version       the version of plotwick\n"
         "\n"
         "Trajectory without the window (writes the files, prints nothing on success):\n"
         "  --formula F             position as a formula in x (time in ms)\n"
         "  --keypoints \"x,y;...\"  or key points (time in ms, position)\n"
         "  --method M              linear (default), spline or lagrange, for --keypoints\n"
         "  --period T              sampling period in ms, as typed (default 100; at most\n"
         "                          1000000 in size)\n"
         "  --count N               number of samples (default 100, at most 10000000; 1000\n"
         "                          when N is not a positive whole number)\n"
         "  --mode M                relative (default) or absolute positions in the file\n"
         "  --output FILE           speed-position file for the console\n"
         "  --csv FILE              table of t, position, velocity, acceleration\n"
         "  --png FILE              picture of the position, velocity and acceleration plots\n"
         "                          (needs no display)\n"
         "\n"
         "Window:\n"
         "  --screenshot FILE       open the window, draw its first page and save a picture\n"
         "                          of it as PNG (needs a display, for example under xvfb-run)\n"
         "  --lang L                the window's language: zh (Chinese, the default) or en\n"
         "                          (English); beats QLX_LANG=L, which beats the choice of\n"
         "                          the window's Language menu\n"
         "\n"
         "Exit status: 0 on success, 1 when the formula or the trajectory fails,\n"
         "2 for unusable arguments.\n";
}
