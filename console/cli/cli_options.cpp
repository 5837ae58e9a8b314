/*
 * Parses the qlxctl command line and holds its usage text. ParseInvocation reads the global
 * options into an Invocation with OptionParser callbacks, taking the first positional as the
 * command and keeping the later ones for it. Each command then builds a CommandArgs from inv.args
 * with the options it accepts, and asks it for values, flags and positional arguments.
 * ParseInteger and ParsePositive wrap the shared option checks, so commands report bad numbers in
 * the same way.
 */
#include "console/cli/cli_options.h"

#include <algorithm>

#include "common/options/option_values.h"
#include "console/comm/param_rows.h"

namespace qlx::cli {

std::string_view UsageText() {
  // The view points into a string literal, which lives for the whole program, so callers may keep
  // it.
  return R"(usage: qlxctl --port PATH|COMn|tcp://HOST:PORT [--baud B] [--address A] [--check crc|xor]
              [--strict] COMMAND [ARGS]

Talks to a servo drive (or the simulated bus qlx-drivesim) the way the QLX console does.
Before a command the drive's frame check is found by probing unless --check names it.

commands:
  probe                      does the drive answer?
  detect                     print the drive's frame check: crc or xor
  read R1 [R2]               read one or two registers (decimal), print R=value lines
  write R V                  write register R (V from -32768 to 65535)
  params                     read every QLX parameter, print key=value lines
  update KEY=VALUE...        change parameters (keys as params prints them; list values
                             as text or index), then write them all as the console does;
                             params output is taken as it is (port, queue-tail, queue-state,
                             address and enabled are left alone)
  backup FILE                save every QLX parameter to FILE (key=value lines under a header
                             naming the drive address, the port and the time)
  restore FILE               write the parameters of a backup back to the drive, in the
                             order update writes them, and print what changed; a file with
                             an unknown key or a value out of range is refused before
                             anything is written
  enable | release           motor enable / release
  clear-fault                write 1 to register 52
  save                       save the drive's parameters to its flash (takes 3 s)
  run | stop | pause         QLX motion: register 316 := 1 / 0 / 2
  estop                      emergency stop (0x3B) once the drive answers a probe
  move-rel D | move-abs P    move by D pulses / to position P
  stream FILE [--points N | --seconds S] [--mode 7a|7c7d] [--run] [--append]
              [--record CSV] [--analyse [--threshold N] [--trace CSV] [--plot PNG] [--json]]
                             feed a speed-position file into the drive's point queue,
                             from the start, wrapping at the end; default one pass.
                             The queue is cleared first (register 309) unless --append.
                             --run starts motion once the queue is full and stops it
                             when the queue has drained at the end. A full queue that
                             the drive does not consume from ends the stream after 5 s.
                             --record writes the drive's monitor readings (the columns of
                             monitor, with the station) to CSV every 100 ms while streaming.
                             --analyse traces the run (the drive's position with its queue
                             head, as often as the feed leaves the line free) and prints
                             the following error: largest with time, point and file line,
                             RMS, mean, with --threshold the share above N pulses and the
                             settling after the last point; --trace writes the readings as
                             CSV, --plot commanded, actual and error as PNG, --json prints
                             the summary as JSON
  check FILE [--max-speed V] [--max-accel A] [--mode 7a|7c7d]
             [--motion relative|absolute] [--period MS]
                             the limits the file asks of the drive, before it runs: the
                             speeds (pulses/ms) and accelerations (pulses/ms²) its positions
                             imply at the QLX period, and its speed column, against V and A;
                             positions beyond 16 bits with 7a (the default), speeds beyond
                             16 bits; the period the drive holds against the file's. The
                             period is --period, else register 313 of the drive at --port,
                             else the file's header. Positions are relative (the default)
                             or absolute, as register 45 of the drive says. Each violation
                             names its points and file lines; exit status 1 with any
  flash FILE [--run [--analyse ...]]
                             download a speed-position file into the drive's flash; --run
                             then plays it (its run count of passes, one when that is 0)
                             and --analyse traces and analyses the run as stream does
  monitor [--interval MS] [--count N]
                             print set/actual position and speed and the queue as CSV
                             every MS ms (100), N rows or until Ctrl-C; ends with an
                             error when the drive answers nothing for 2 s

options:
  --port PATH|COMn|tcp://HOST:PORT
                     serial device (a path such as /dev/ttyUSB0 or /dev/pts/3, or COMn
                     through $KOLVANE_PORT_DIR/COMn), or a line behind a network serial
                     server in raw TCP mode (ser2net): tcp://192.168.1.20:4001,
                     tcp://[::1]:2000; --baud is then the server's setting
  --baud B           9600 .. 115200 (115200)
  --address A        station 1..255, 255 reaches every drive (1)
  --check crc|xor    frame check to use without probing
  --feed exact|fast  stream: fast feed (default) sends as many points as the queue has
                     room for after one look at it; exact sends one point per 5 ms step
  --gap-us US        least quiet time on the line after an answer before the next
                     request (0: none)
  --late-answer-ms MS
                     treat reads whose answer did not come as possibly answered this late
                     from the start (a read such an answer could belong to is then waited
                     on); without it the link learns how late the line answers (0)
  --strict           stream, flash: refuse a speed-position file with text that is not a
                     number ("abc;1", "12x34;9q"); without it such a file is read as ever
                     (each value as the number it starts with, 0 for none) and its lines
                     are named in a warning
  --version          print the version and exit
  -h, --help         print this text and exit

Options take their value as the next argument or after '=': --baud 9600, --baud=9600.

exit status: 0 done, 1 the drive or a file failed (reason on stderr), 2 bad command line,
             130 interrupted by Ctrl-C
)";
}

Invocation ParseInvocation(int argc, char** argv) {
  Invocation inv;
  options::OptionParser parser;
  parser.Value("--port", [&inv](const std::string& value) { inv.port = value; })
      .Value("--baud",
             [&inv](const std::string& value) {
               // Any baud from 1 to 4,000,000 passes here.
               inv.baud =
                   static_cast<std::uint32_t>(options::WholeNumber("--baud", value, 1, 4'000'000));
             })
      .Value("--address",
             [&inv](const std::string& value) {
               // The address must lie between kLowestDriveAddress and kHighestDriveAddress.
               inv.address = static_cast<int>(options::WholeNumber(
                   "--address", value, kLowestDriveAddress, kHighestDriveAddress));
             })
      .Value("--check",
             [&inv](const std::string& value) {
               // Choice gives the index of the matching word, as the --feed check against 1 shows:
               // crc stores 0, xor stores 1.
               inv.checkMode =
                   static_cast<std::int16_t>(options::Choice("--check", value, {"crc", "xor"}));
             })
      .Value("--gap-us",
             [&inv](const std::string& value) {
               inv.gapUs = static_cast<std::uint32_t>(
                   options::WholeNumber("--gap-us", value, 0, 1'000'000));
             })
      .Value("--late-answer-ms",
             [&inv](const std::string& value) {
               inv.lateAnswerMs = static_cast<std::uint32_t>(
                   options::WholeNumber("--late-answer-ms", value, 0, 60'000));
             })
      .Value("--feed",
             [&inv](const std::string& value) {
               // Only "exact" (index 1) sets exactFeed; "fast" clears it, and the option given
               // twice keeps the last.
               inv.exactFeed = options::Choice("--feed", value, {"fast", "exact"}) == 1;
             })
      .Flag({"--strict"}, [&inv] { inv.strict = true; })
      .Flag({"-h", "--help"}, [&inv] { inv.help = true; })
      .Flag({"--version"}, [&inv] { inv.version = true; })
      // The command, then its own arguments and options (global options may stand among them).
      .Positional([&inv](const std::string& argument) {
        // Only the first positional names the command, and every later one goes to the command's
        // arguments in the order typed.
        if (inv.command.empty()) {
          inv.command = argument;
        } else {
          inv.args.push_back(argument);
        }
      })
      .PassUnknownAfterFirstPositional();
  // argv[0], the program's name, is skipped; std::min keeps the range empty when argc is 0, and
  // for argc 3 it covers argv[1] and argv[2].
  parser.Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  return inv;
}

std::int64_t ParseInteger(std::string_view text, std::int64_t min, std::int64_t max,
                          std::string_view what) {
  // The argument order is turned around for WholeNumber, which takes the option's name first.
  return options::WholeNumber(what, text, min, max);
}

double ParsePositive(std::string_view text, std::string_view what) {
  return options::PositiveNumber(what, text);
}

CommandArgs::CommandArgs(const std::vector<std::string>& args,
                         std::vector<std::string_view> valueOptions,
                         std::vector<std::string_view> flagOptions) {
  options::OptionParser parser;
  for (std::string_view name : valueOptions) {
    // The lambda captures `name` as a view; the views only need to live while Parse runs in this
    // constructor, since the name is copied into values_.
    parser.Value(name, [this, name](const std::string& value) {
      values_.emplace_back(std::string(name), value);
    });
  }
  for (std::string_view name : flagOptions) {
    parser.Flag({name}, [this, name] { flags_.emplace_back(name); });
  }
  // Parsing happens once, here; the object then only answers queries about what was parsed.
  positional_ = parser.Positional().Parse(args).positional;
}

std::optional<std::string> CommandArgs::Value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : values_) {
    // Every repeat of an option is kept, and the loop leaves `found` at the last one, so "--period
    // 5 --period 7" gives "7".
    if (key == name) found = value;
  }
  return found;
}

bool CommandArgs::Flag(std::string_view name) const {
  return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

void CommandArgs::ExpectPositional(std::size_t min, std::size_t max, std::string_view usage) const {
  // With min and max both 1, no positional or two positionals throw; the message is "usage: qlxctl
  // " followed by `usage`.
  if (positional_.size() < min || positional_.size() > max) {
    throw UsageError("usage: qlxctl " + std::string(usage));
  }
}

void ExpectNoArguments(const Invocation& inv) {
  // The command's own name serves as its usage, so "qlxctl probe extra" fails with "usage: qlxctl
  // probe".
  CommandArgs(inv.args, {}, {}).ExpectPositional(0, 0, inv.command);
}

}  // namespace qlx::cli
