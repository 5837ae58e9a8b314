// The command line of qlxctl: global options, the command and its own arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::cli {

inline constexpr int kExitFailure = 1;        // the drive or a file did not do what was asked
inline constexpr int kExitUsage = 2;          // the command line itself is wrong
inline constexpr int kExitInterrupted = 130;  // Ctrl-C (SIGINT) ended the command

// Ends the command with a one-line reason on stderr and the given exit code.
struct CliError : std::runtime_error {
  CliError(const std::string& message, int exitCode = kExitFailure)
      : std::runtime_error(message), code(exitCode) {}
  int code;
};

inline CliError UsageError(const std::string& message) { return CliError(message, kExitUsage); }

struct Invocation {
  std::string port;
  std::uint32_t baud = 115200;
  int address = 1;
  std::optional<std::int16_t> checkMode;  // --check crc|xor; otherwise found by probing
  std::uint32_t gapUs = 0;                // --gap-us: least quiet time before a request
  std::uint32_t lateAnswerMs = 0;  // --late-answer-ms: how long reads are guarded from the start
  bool exactFeed = false;          // --feed exact: the one-point step instead of fast feed
  bool strict = false;  // --strict: a trajectory file with text that is not a number is refused
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> args;  // everything after the command except global options
};

// Global options anywhere on the line (common/options: "--name VALUE" or "--name=VALUE"), the
// first other argument is the command, the rest its arguments. Throws options::OptionError.
Invocation ParseInvocation(int argc, char** argv);

std::string_view UsageText();

// Whole-text numbers: the entire argument must be the number. Throw options::OptionError with
// the shared wording ("WHAT must be a whole number from MIN to MAX, not 'TEXT'").
std::int64_t ParseInteger(std::string_view text, std::int64_t min, std::int64_t max,
                          std::string_view what);
double ParsePositive(std::string_view text, std::string_view what);

// Command options, --name VALUE or --name=VALUE, and flags; the rest stays positional (negative
// numbers among it). Throws options::OptionError for an option the command does not know.
class CommandArgs {
 public:
  CommandArgs(const std::vector<std::string>& args, std::vector<std::string_view> valueOptions,
              std::vector<std::string_view> flagOptions);
  const std::vector<std::string>& Positional() const { return positional_; }
  std::optional<std::string> Value(std::string_view name) const;
  bool Flag(std::string_view name) const;
  void ExpectPositional(std::size_t min, std::size_t max, std::string_view usage) const;

 private:
  std::vector<std::string> positional_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<std::string> flags_;
};

// For commands that take nothing after their name.
void ExpectNoArguments(const Invocation& inv);

}  // namespace qlx::cli
