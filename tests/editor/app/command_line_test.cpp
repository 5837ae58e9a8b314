// plotwick's command line: parsing, the formula engine's faces, and the program itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/command_line.h"
#include "editor/app/formula_commands.h"

namespace {

// Each case checks that the parse gives no error, the expected action and the expected formula.
// Both "--eval VALUE" and "--eval=VALUE" are accepted. A value that starts with a dash, such as
// "-x", is taken as the formula, not as another option. "--derive=" with nothing after the sign is
// accepted, with an empty formula.
TEST(ParseCommandLine, Actions) {
  struct Case {
    std::vector<std::string> arguments;
    CommandLine::Action action;
    const char* formula;
  };
  // The empty argument list is the window case: with no option given, the parser settles on
  // Action::Window.
  const std::vector<Case> cases = {
      {{}, CommandLine::Action::Window, ""},
      {{"--help"}, CommandLine::Action::Help, ""},
      {{"--version"}, CommandLine::Action::Version, ""},
      {{"--eval", "2^3^2"}, CommandLine::Action::Evaluate, "2^3^2"},
      {{"--eval=-x"}, CommandLine::Action::Evaluate, "-x"},
      {{"--eval", "-x"}, CommandLine::Action::Evaluate, "-x"},
      {{"--normalise", "x*(2+3)"}, CommandLine::Action::Normalise, "x*(2+3)"},
      {{"--derive", "-x^2"}, CommandLine::Action::Derive, "-x^2"},
      {{"--derive="}, CommandLine::Action::Derive, ""},
  };
  // The error is checked first, so a failed parse shows as an error mismatch before the action and
  // formula mismatches that follow from it.
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.error, "");
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.formula, c.formula);
  }
}

// The image path is taken in both the separate and the "=" form. The refused lists show that a
// screenshot needs a non-empty path and cannot be combined with --eval, whichever comes first.
TEST(ParseCommandLine, Screenshot) {
  const CommandLine separate = ParseCommandLine({"--screenshot", "shot.png"});
  EXPECT_EQ(separate.error, "");
  EXPECT_EQ(separate.action, CommandLine::Action::Screenshot);
  EXPECT_EQ(separate.imagePath, "shot.png");
  EXPECT_EQ(ParseCommandLine({"--screenshot=b.png"}).imagePath, "b.png");
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--screenshot"},
                                             {"--screenshot="},
                                             {"--screenshot", "a.png", "--eval", "1"},
                                             {"--eval", "1", "--screenshot", "a.png"}})
    EXPECT_NE(ParseCommandLine(arguments).error, "") << arguments.size();
}

// The argument is split into two literals because a hex escape takes every hex digit after it: in
// one literal, "\x9b1m" would read as the escape \x9b1.
TEST(ParseCommandLine, AnUnknownArgumentIsQuotedOnOneLineWithoutControlCharacters) {
  // U+009B is the one-character escape of the C1 set; other text outside ASCII stays as it is.
  const CommandLine command =
      ParseCommandLine({"--x\n\x1b[2Jy\xc2\x9b"
                        "1m位"});
  EXPECT_EQ(command.error, "unknown option --x\\x0A\\x1B[2Jy\\u009B1m位");
}

// --lang goes with the window (and any other face, where it changes nothing).
TEST(ParseCommandLine, Language) {
  // --lang takes en or zh, in either form and on either side of other options. No --lang leaves
  // the language empty. It also goes with the --formula and --png options, not only with the
  // window.
  const std::pair<std::vector<std::string>, const char*> accepted[] = {
      {{}, ""},
      {{"--lang", "en"}, "en"},
      {{"--lang=zh"}, "zh"},
      {{"--screenshot", "a.png", "--lang", "en"}, "en"},
      {{"--lang", "en", "--formula", "x", "--png", "a.png"}, "en"},
  };
  for (const auto& [arguments, language] : accepted) {
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.error, "") << arguments.size();
    EXPECT_EQ(command.language, language) << arguments.size();
  }
  // A --lang given before the face option does not take over the action; the screenshot action is
  // kept.
  EXPECT_EQ(ParseCommandLine({"--lang", "en", "--screenshot", "a.png"}).action,
            CommandLine::Action::Screenshot);
  // Refused cases: a missing value, the value fr, an empty value, and a second --lang even when
  // both values are valid.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--lang"}, {"--lang", "fr"}, {"--lang="}, {"--lang", "en", "--lang", "zh"}})
    EXPECT_NE(ParseCommandLine(arguments).error, "") << arguments.size();
}

// Each list must fail: a missing value, an unknown option, a value given to --help with "=", two
// actions together in either order, and formulas holding a newline or a NUL. The NUL case builds a
// two-character std::string with an explicit length, because a plain literal would end at the NUL.
TEST(ParseCommandLine, UnusableArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--eval"},
      {"--frobnicate"},
      {"--help=1"},
      {"--eval", "1", "--derive", "x"},
      {"--help", "--eval", "1"},
      {"--version", "--help"},
      {"--eval", "1\n2"},
      {"--eval", std::string("1\0", 2)},
  };
  for (const auto& arguments : cases)
    EXPECT_NE(ParseCommandLine(arguments).error, "") << arguments[0];
}

// plotwick FILE opens the window on the file, as a desktop's "open with" passes it; a file goes
// with nothing but the language.
TEST(ParseCommandLine, AFileOpensInTheWindow) {
  // A lone argument that is not an option becomes openPath, with the window action. --lang may
  // stand on either side of it. "--" ends option parsing, so "-odd.txt" is taken as a file name,
  // not an unknown option.
  const std::pair<std::vector<std::string>, std::string> opened[] = {
      {{"sine.txt"}, "sine.txt"},
      {{"--lang", "en", "sine.txt"}, "sine.txt"},
      {{"sine.txt", "--lang=zh"}, "sine.txt"},
      {{"--", "-odd.txt"}, "-odd.txt"},
      {{}, ""},
  };
  for (const auto& [arguments, file] : opened) {
    const CommandLine command = ParseCommandLine(arguments);
    EXPECT_EQ(command.error, "") << file;
    EXPECT_EQ(command.action, CommandLine::Action::Window) << file;
    EXPECT_EQ(command.openPath, file);
  }
  // Whole messages are compared here. The file name is quoted inside the message when the file is
  // combined with --eval, --formula/--output or --screenshot.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"a.txt", "b.txt"}, "give one trajectory file to open, not several"},
      {{""}, "the file to open has an empty name"},
      {{"a.txt", "--eval", "1"},
       "a file to open (a.txt) goes with the window only, not with other "
       "options"},
      {{"--formula", "x", "--output", "o.txt", "a.txt"},
       "a file to open (a.txt) goes with the window only, not with other options"},
      {{"--screenshot", "s.png", "a.txt"},
       "a file to open (a.txt) goes with the window only, not with other options"},
  };
  for (const auto& [arguments, error] : refused) {
    EXPECT_EQ(ParseCommandLine(arguments).error, error);
  }
}

// Limits are checked with the arguments: a job beyond them is an unusable command line.
TEST(ParseCommandLine, LimitsOfTheTrajectoryOptions) {
  std::string manyKeyPoints;
  // k runs from 0 to 20000 inclusive, giving "0,0;1,0;…;20000,0;", which is 20001 key points, one
  // over the limit.
  for (int k = 0; k <= 20'000; ++k) manyKeyPoints += std::to_string(k) + ",0;";
  // Each message names the figure that was given and the limit it passes: 20000 key points, 65536
  // formula characters, 10000000 points.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--keypoints", manyKeyPoints, "--csv", "a.csv"},
       "20001 key points are more than 20000, the most a draw takes"},
      {{"--formula", std::string(70'000, 'x'), "--csv", "a.csv"},
       "the formula has 70000 characters, more than 65536, the most the formula engine reads"},
      {{"--formula", "x", "--count", "10000001", "--png", "a.png"},
       "the point count 10000001 is more than 10000000, the most a draw makes"},
  };
  for (const auto& [arguments, error] : cases) EXPECT_EQ(ParseCommandLine(arguments).error, error);
  // A count of exactly 10000000 is accepted, so the count limit is inclusive.
  EXPECT_EQ(ParseCommandLine({"--formula", "x", "--count", "10000000", "--csv", "a.csv"}).error,
            "");
}

// Fills a CommandLine by hand and passes it straight to RunFormulaCommand, without the parser.
// Returns the status together with everything written to the stream.
std::pair<int, std::string> RunCommand(CommandLine::Action action, const std::string& formula) {
  CommandLine command;
  command.action = action;
  command.formula = formula;
  std::ostringstream out;
  const int status = RunFormulaCommand(command, out);
  return {status, out.str()};
}

TEST(RunFormulaCommand, PrintsResultOrErrorTextOnOneLine) {
  using A = CommandLine::Action;
  // 2^3^2 giving 64 shows that ^ groups from the left here: (2^3)^2 = 64, where 2^(3^2) would be
  // 512.
  EXPECT_EQ(RunCommand(A::Evaluate, "2^3^2"), std::make_pair(0, std::string("64\n")));
  // The error text leads; where the engine can say, the word and its place follow.
  EXPECT_EQ(RunCommand(A::Evaluate, "1/0"),
            std::make_pair(1, std::string("Divide by zero: \"/\" at character 2 divides by 0\n")));
  EXPECT_EQ(RunCommand(A::Evaluate, "x"),
            std::make_pair(1, std::string("Not numeric: \"x\" at character 1 is not a number or a "
                                          "constant\n")));
  EXPECT_EQ(RunCommand(A::Evaluate, std::string(100000, '1')),
            std::make_pair(1, std::string("Formula too long: the formula has 100000 characters, "
                                          "more than 65536\n")));
  // Normalising folds the constant part: x*(2+3) becomes x*5. Its division-by-zero error carries
  // only the error word, with no place.
  EXPECT_EQ(RunCommand(A::Normalise, "x*(2+3)"), std::make_pair(0, std::string("x*5\n")));
  EXPECT_EQ(RunCommand(A::Normalise, "x+1/0"), std::make_pair(1, std::string("Divide by zero\n")));
  EXPECT_EQ(RunCommand(A::Derive, "x^2"), std::make_pair(0, std::string("2*x\n")));
  // The derivative of x%3 comes out as an empty line with status 0, not as an error.
  EXPECT_EQ(RunCommand(A::Derive, "x%3"), std::make_pair(0, std::string("\n")));
  // Derive's too-long error has no figures, unlike Evaluate's message for the same input.
  EXPECT_EQ(RunCommand(A::Derive, std::string(100000, '1')),
            std::make_pair(1, std::string("Formula too long\n")));
}

// PLOTWICK_PATH is the program path known at build time. "2>&1" merges stderr into the pipe, so
// error text is captured with the results. Arguments pass through the shell unquoted, so callers
// wrap formulas in single quotes to keep characters such as * and parentheses from the shell.
std::pair<int, std::string> RunProgram(const std::string& arguments) {
  const std::string command = std::string(PLOTWICK_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  std::array<char, 256> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  const int status = pclose(pipe);
  // A program that did not exit normally, for example one killed by a signal, is reported as -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Exit statuses: 0 for results and for --help, 2 for an unusable command line. The complaint is
// prefixed with the program name and points to --help.
TEST(PlotwickProgram, EngineFacesAndUsage) {
  EXPECT_EQ(RunProgram("--eval '2^3^2'"), std::make_pair(0, std::string("64\n")));
  EXPECT_EQ(RunProgram("--derive 'x^2'"), std::make_pair(0, std::string("2*x\n")));
  EXPECT_EQ(RunProgram("--normalise 'x*(2+3)'"), std::make_pair(0, std::string("x*5\n")));
  const auto [status, usage] = RunProgram("--help");  // without arguments the window opens
  EXPECT_EQ(status, 0);
  EXPECT_NE(usage.find("Usage: plotwick"), std::string::npos);
  const auto [badStatus, complaint] = RunProgram("--nonsense");
  EXPECT_EQ(badStatus, 2);
  EXPECT_EQ(complaint, "plotwick: unknown option --nonsense (see plotwick --help)\n");
}

// Width and height from a PNG file's header, or (0, 0) when it is not a PNG.
std::pair<unsigned, unsigned> PngSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // A file shorter than 24 bytes, or a missing file, gives (0, 0).
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {0, 0};
  // Only the first four signature bytes are checked.
  if (head[0] != 0x89 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  // Reads a big-endian 32-bit value. In a PNG, the 8-byte signature is followed by the IHDR
  // chunk's length and type (4 bytes each), so width sits at byte 16 and height at byte 20.
  const auto word = [&](int at) {
    return (unsigned{head[at]} << 24) | (unsigned{head[at + 1]} << 16) |
           (unsigned{head[at + 2]} << 8) | head[at + 3];
  };
  return {word(16), word(20)};
}

TEST(PlotwickProgram, PngOfThePlotsWithoutADisplay) {
  // The process id in the directory name keeps concurrent test runs apart.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("plotwick_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // No display and no platform chosen: the program must manage on its own.
  unsetenv("DISPLAY");
  // These variables are removed from the test process itself, so the shell started by popen
  // inherits their absence. They stay unset for the rest of the process.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  const std::filesystem::path formulaPng = dir / "formula.png";
  EXPECT_EQ(RunProgram("--formula '10*x' --count 3 --png " + formulaPng.string()).first, 0);
  // The image drawn from --formula is 800 by 660 pixels.
  EXPECT_EQ(PngSize(formulaPng), (std::pair<unsigned, unsigned>{800, 660}));

  const std::filesystem::path keyPng = dir / "keys.png";
  const std::filesystem::path output = dir / "keys.txt";
  EXPECT_EQ(RunProgram("--keypoints '0,0;1000,5' --output " + output.string() + " --png " +
                       keyPng.string())
                .first,
            0);
  EXPECT_TRUE(std::filesystem::exists(output));
  // Only the width is checked for the key-point image.
  EXPECT_EQ(PngSize(keyPng).first, 800u);

  const std::filesystem::path failed = dir / "failed.png";
  // 1/(x-x) divides by zero at every sample. The run must exit with status 1 and write no image.
  const auto [status, message] = RunProgram("--formula '1/(x-x)' --png " + failed.string());
  EXPECT_EQ(status, 1);
  EXPECT_NE(message.find("Divide by zero"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(failed));
  std::filesystem::remove_all(dir);
}

}  // namespace
