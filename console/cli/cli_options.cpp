#include "console/cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "console/comm/decimal_text.h"
#include "console/comm/param_rows.h"

namespace qlx::cli {

namespace {

std::string NeedValue(int& i, int argc, char** argv) {
  if (i + 1 >= argc) throw UsageError(std::string(argv[i]) + " needs a value");
  return argv[++i];
}

}  // namespace

std::string_view UsageText() {
  return R"(usage: qlxctl --port PATH|COMn|tcp://HOST:PORT [--baud B] [--address A] [--check crc|xor]
              COMMAND [ARGS]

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
              [--record CSV]
                             feed a speed-position file into the drive's point queue,
                             from the start, wrapping at the end; default one pass.
                             The queue is cleared first (register 309) unless --append.
                             --run starts motion once the queue is full and stops it
                             when the queue has drained at the end. A full queue that
                             the drive does not consume from ends the stream after 5 s.
                             --record writes the drive's monitor readings (the columns of
                             monitor, with the station) to CSV every 100 ms while streaming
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
  flash FILE                 download a speed-position file into the drive's flash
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
                     how long after its deadline a missing answer may still come; the
                     line waits that long before the next request (300)
  --version          print the version and exit
  -h, --help         print this text and exit

exit status: 0 done, 1 the drive or a file failed (reason on stderr), 2 bad command line,
             130 interrupted by Ctrl-C
)";
}

Invocation ParseInvocation(int argc, char** argv) {
  Invocation inv;
  bool commandSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port") {
      inv.port = NeedValue(i, argc, argv);
    } else if (arg == "--baud") {
      inv.baud = static_cast<std::uint32_t>(
          ParseInteger(NeedValue(i, argc, argv), 1, 4'000'000, "--baud"));
    } else if (arg == "--address") {
      inv.address = static_cast<int>(ParseInteger(NeedValue(i, argc, argv), kLowestDriveAddress,
                                                  kHighestDriveAddress, "--address"));
    } else if (arg == "--check") {
      const std::string mode = NeedValue(i, argc, argv);
      if (mode == "crc") {
        inv.checkMode = 0;
      } else if (mode == "xor") {
        inv.checkMode = 1;
      } else {
        throw UsageError("--check takes crc or xor, not '" + mode + "'");
      }
    } else if (arg == "--gap-us") {
      inv.gapUs = static_cast<std::uint32_t>(
          ParseInteger(NeedValue(i, argc, argv), 0, 1'000'000, "--gap-us"));
    } else if (arg == "--late-answer-ms") {
      inv.lateAnswerMs = static_cast<std::uint32_t>(
          ParseInteger(NeedValue(i, argc, argv), 0, 60'000, "--late-answer-ms"));
    } else if (arg == "--feed") {
      const std::string feed = NeedValue(i, argc, argv);
      if (feed == "exact") {
        inv.exactFeed = true;
      } else if (feed == "fast") {
        inv.exactFeed = false;
      } else {
        throw UsageError("--feed takes exact or fast, not '" + feed + "'");
      }
    } else if (arg == "--help" || arg == "-h") {
      inv.help = true;
    } else if (arg == "--version") {
      inv.version = true;
    } else if (!commandSeen) {
      if (arg.starts_with("-")) throw UsageError("unknown option " + arg);
      inv.command = arg;
      commandSeen = true;
    } else {
      inv.args.push_back(arg);
    }
  }
  return inv;
}

std::int64_t ParseInteger(std::string_view text, std::int64_t min, std::int64_t max,
                          std::string_view what) {
  const std::optional<std::int64_t> value = ParseWholeNumber(text);
  if (!value || *value < min || *value > max) {
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max) + ", not '" + std::string(text) + "'");
  }
  return *value;
}

double ParsePositive(std::string_view text, std::string_view what) {
  double value = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || ptr != text.data() + text.size() ||
      !std::isfinite(value) || value <= 0) {
    throw UsageError(std::string(what) + " must be a positive number, not '" + std::string(text) +
                     "'");
  }
  return value;
}

CommandArgs::CommandArgs(const std::vector<std::string>& args,
                         std::vector<std::string_view> valueOptions,
                         std::vector<std::string_view> flagOptions) {
  auto known = [](const std::vector<std::string_view>& list, const std::string& arg) {
    return std::find(list.begin(), list.end(), arg) != list.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (known(valueOptions, arg)) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      values_.emplace_back(arg, args[++i]);
    } else if (known(flagOptions, arg)) {
      flags_.push_back(arg);
    } else if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
      throw UsageError("unknown option " + arg);
    } else {
      positional_.push_back(arg);
    }
  }
}

std::optional<std::string> CommandArgs::Value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [key, value] : values_) {
    if (key == name) found = value;
  }
  return found;
}

bool CommandArgs::Flag(std::string_view name) const {
  return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

void CommandArgs::ExpectPositional(std::size_t min, std::size_t max, std::string_view usage) const {
  if (positional_.size() < min || positional_.size() > max) {
    throw UsageError("usage: qlxctl " + std::string(usage));
  }
}

void ExpectNoArguments(const Invocation& inv) {
  CommandArgs(inv.args, {}, {}).ExpectPositional(0, 0, inv.command);
}

}  // namespace qlx::cli
