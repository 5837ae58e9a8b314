/*
 * Turns the qlx-drivesim argument list into a CommandLine. ParseCommandLine registers the flags
 * and the value handlers on an options::OptionParser, then runs Parse. Bus and fault handlers
 * write into line.bus as soon as each value is met. --stations and --check are only kept as text
 * and resolved after Parse, because a per-station check mode can only be matched against the
 * finished station list. Every refusal is thrown as an options::OptionError that names the option,
 * either through Bad or through the options helpers.
 */
#include "sim/sim_options.h"

#include <algorithm>
#include <sstream>

#include "common/options/option_values.h"
#include "common/printable_text.h"

namespace qlx::sim {
namespace {

// SetStations checks against this count, but its refusal message spells out the number 10 in its
// own text.
constexpr std::size_t kMaxStations = 10;

// std::getline splits the text, so an inner empty field is kept ("1,,2" gives "1", "", "2") while
// a trailing separator adds nothing ("1,2," gives "1", "2"). Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// The reason often quotes the user's own text, so it goes through PrintableText before it joins
// the message.
[[noreturn]] void Bad(const std::string& option, const std::string& why) {
  throw options::OptionError(option + ": " + PrintableText(why));
}

// "0.25" or "25%".
double Share(const std::string& option, const std::string& text) {
  // A trailing '%' changes the allowed range to 0..100 and then divides by 100. For example, "25%"
  // becomes "25", is checked against 0..100, and returns 0.25. "0.25" is checked against 0..1.
  std::string number = text;
  double scale = 1;
  if (!number.empty() && number.back() == '%') {
    number.pop_back();
    scale = 100;
  }
  // Any error from Number, such as "150%", "2" or a bare "%", is replaced by one refusal that
  // describes both accepted forms.
  try {
    return options::Number(option, number, 0, scale) / scale;
  } catch (const options::OptionError&) {
    options::Refuse(option, text, "a share from 0 to 1 (or 0% to 100%)");
  }
}

// A decimal number above 0 and at most `high`, such as "20" or "2.5".
double Positive(const std::string& option, const std::string& text, double high) {
  // PositiveNumber already refuses 0 and below; this only adds the upper cap. The cap is printed
  // as a whole number, which suits the caps used here (600000 and 1e9).
  const double value = options::PositiveNumber(option, text);
  if (value > high)
    options::Refuse(option, text,
                    "a number above 0 and at most " + std::to_string(static_cast<long long>(high)));
  return value;
}

// "N" or "N-M", bits of a burst from 1 to 64.
void BurstBits(const std::string& option, const std::string& text, FaultOptions& faults) {
  // With no dash, substr(0, npos) is the whole text, so "3" gives a low and high of 3. "2-16"
  // gives 2 and 16. "-5" leaves an empty low part, which WholeNumber refuses.
  const std::size_t dash = text.find('-');
  const auto low = options::WholeNumber(option, text.substr(0, dash), 1, 64);
  const auto high =
      dash == std::string::npos ? low : options::WholeNumber(option, text.substr(dash + 1), 1, 64);
  if (high < low) Bad(option, text + ": the longest burst is shorter than the shortest");
  faults.burstMinBits = static_cast<int>(low);
  faults.burstMaxBits = static_cast<int>(high);
}

// Choice returns the index of the matching word, so index 0 means crc and index 1 means xor.
std::int16_t CheckMode(const std::string& option, const std::string& text) {
  return options::Choice(option, text, {"crc", "xor"}) == 0 ? kCheckCrc : kCheckXor;
}

// Reads a whole number in the units of Duration. For example, Time<Micros> of "300" gives 300 µs,
// within [low, high].
template <typename Duration>
Duration Time(const std::string& option, const std::string& text, std::int64_t low,
              std::int64_t high) {
  return Duration(options::WholeNumber(option, text, low, high));
}

// This is the largest std::int64_t. It is the upper bound for --seed and --silent-after.
constexpr std::int64_t kLargestCount = 0x7FFFFFFFFFFFFFFFLL;

// Each handler runs while Parse meets its option. --stations and --check only copy their text into
// the caller's strings; they are resolved later.
void DeclareBusOptions(options::OptionParser& parser, BusOptions& bus, std::string& stations,
                       std::string& check) {
  using V = const std::string&;
  parser.Value("--stations", [&stations](V value) { stations = value; })
      .Value("--check", [&check](V value) { check = value; })
      .Value("--baud",
             [&bus](V value) {
               // The lower bound of 0 is allowed, because the help text documents that a baud of 0
               // adds no wire time.
               bus.timing.baud =
                   static_cast<std::uint32_t>(options::WholeNumber("--baud", value, 0, 10000000));
             })
      .Value("--turnaround-us",
             [&bus](V value) {
               // The turnaround is a whole number of microseconds, from 0 to 10 s.
               bus.timing.turnaround = Time<Micros>("--turnaround-us", value, 0, 10000000);
             })
      .Value("--link", [&bus](V value) { bus.linkPath = value; })
      .Value("--log", [&bus](V value) { bus.logPath = value; })
      .Value("--report", [&bus](V value) { bus.reportPath = value; })
      .Value("--erase-ms",
             [&bus](V value) { bus.eraseDelay = Time<Millis>("--erase-ms", value, 0, 600000); })
      .Value("--save-ms",
             [&bus](V value) { bus.saveDelay = Time<Millis>("--save-ms", value, 0, 600000); })
      .Value("--frame-gap-ms",
             [&bus](V value) { bus.frameGap = Time<Millis>("--frame-gap-ms", value, 1, 60000); })
      .Value("--keep",
             [&bus](V value) {
               // This is the number of consumed points kept in full at each end. The same count
               // also sizes the following-error record in Station.
               bus.keepConsumed =
                   static_cast<std::size_t>(options::WholeNumber("--keep", value, 0, 100000000));
             })
      .Value("--lag-ms",
             [&bus](V value) { bus.follow.lagMs = Positive("--lag-ms", value, 600000); })
      .Value("--max-speed",
             [&bus](V value) { bus.follow.maxSpeed = Positive("--max-speed", value, 1e9); })
      .Value("--max-accel",
             [&bus](V value) { bus.follow.maxAccel = Positive("--max-accel", value, 1e9); });
}

// Fills the fault settings of the bus. Every share option goes through Share, so "5%" and "0.05"
// are equal.
void DeclareFaultOptions(options::OptionParser& parser, FaultOptions& faults) {
  using V = const std::string&;
  parser
      .Value("--seed",
             [&faults](V value) {
               // The range stops at the largest int64, so the cast to uint64 never wraps.
               faults.seed = static_cast<std::uint64_t>(
                   options::WholeNumber("--seed", value, 0, kLargestCount));
             })
      .Value("--drop", [&faults](V value) { faults.drop = Share("--drop", value); })
      .Value("--corrupt", [&faults](V value) { faults.corrupt = Share("--corrupt", value); })
      .Value("--delay", [&faults](V value) { faults.delay = Share("--delay", value); })
      .Value("--delay-ms",
             [&faults](V value) { faults.delayBy = Time<Millis>("--delay-ms", value, 0, 600000); })
      .Value("--wrong-echo",
             [&faults](V value) { faults.wrongEcho = Share("--wrong-echo", value); })
      .Value("--lose", [&faults](V value) { faults.lose = Share("--lose", value); })
      .Value("--burst", [&faults](V value) { faults.burst = Share("--burst", value); })
      .Value("--burst-bits", [&faults](V value) { BurstBits("--burst-bits", value, faults); })
      .Value("--slip", [&faults](V value) { faults.slip = Share("--slip", value); })
      .Value("--silent-after", [&faults](V value) {
        // N frames are heard, then the bus stays silent. 0 is accepted.
        faults.silentAfter = options::WholeNumber("--silent-after", value, 0, kLargestCount);
      });
}

// Replaces the default station list. Every station starts with crc, which SetCheckModes may
// override later. A duplicate is refused even when it is the last item, so "1,2,1" fails with
// "station 1 appears twice".
void SetStations(BusOptions& bus, const std::string& stations) {
  bus.stations.clear();
  for (const std::string& part : Split(stations, ',')) {
    const auto address =
        static_cast<std::uint8_t>(options::WholeNumber("--stations", part, 1, 254));
    if (std::any_of(bus.stations.begin(), bus.stations.end(),
                    [&](const StationConfig& s) { return s.address == address; })) {
      Bad("--stations", "station " + part + " appears twice");
    }
    bus.stations.push_back({address, kCheckCrc});
  }
  // These checks run after the loop, so an empty list or an 11th station is refused only once
  // every part has been read.
  if (bus.stations.empty()) Bad("--stations", "at least one station is needed");
  if (bus.stations.size() > kMaxStations) Bad("--stations", "a bus has at most 10 stations");
}

// A value without any ':' sets one mode for all stations. Otherwise each part must be
// station:mode. Stations that are not named keep crc. Naming a station twice lets the last part
// win, so "2:xor,2:crc" leaves station 2 on crc.
void SetCheckModes(BusOptions& bus, const std::string& check) {
  if (check.find(':') == std::string::npos) {
    const std::int16_t mode = CheckMode("--check", check);
    for (StationConfig& station : bus.stations) station.checkMode = mode;
    return;
  }
  for (const std::string& part : Split(check, ',')) {
    const std::size_t colon = part.find(':');
    // A list such as "1:crc,xor" mixes the two forms and is refused at the part without a colon.
    if (colon == std::string::npos) Bad("--check", "write station:crc or station:xor, not " + part);
    const auto address = options::WholeNumber("--check", part.substr(0, colon), 1, 254);
    auto station = std::find_if(bus.stations.begin(), bus.stations.end(),
                                [&](const StationConfig& s) { return s.address == address; });
    // Looking up the address needs the list that SetStations built, so the check modes must be set
    // after the stations.
    if (station == bus.stations.end()) {
      Bad("--check", "station " + std::to_string(address) + " is not in --stations");
    }
    station->checkMode = CheckMode("--check", part.substr(colon + 1));
  }
}

}  // namespace

// The default text "1" and "crc" makes a bare command line give station 1 speaking crc.
// SetStations and SetCheckModes still run when -h or --version was given, so a bad --stations
// value throws even then.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::string stations = "1";
  std::string check = "crc";
  options::OptionParser parser;
  parser.Flag({"-h", "--help"}, [&line] { line.help = true; }).Flag({"--version"}, [&line] {
    line.version = true;
  });
  DeclareBusOptions(parser, line.bus, stations, check);
  DeclareFaultOptions(parser, line.bus.faults);
  parser.Parse(arguments);
  SetStations(line.bus, stations);
  // This must follow SetStations, because it looks the stations up by address.
  SetCheckModes(line.bus, check);
  return line;
}

// The defaults stated in this text are set separately, in the option code and in the Station
// constructor. A change to a default has to be made in both places.
std::string HelpText() {
  return R"(Usage: qlx-drivesim [OPTION]...
A virtual bus of servo drives on a pseudo-terminal. Prints the device path, answers the
drives' frames until SIGINT or SIGTERM, then writes the report and exits 0.

Bus:
  --stations LIST       station addresses, comma-separated, 1..254, at most 10 (default 1)
  --check MODE          frame check of every station: crc (CRC-16/MODBUS) or xor; or per
                        station, e.g. 1:crc,2:xor (stations not named speak crc) (default crc)
  --link PATH           also make PATH a symbolic link to the device (an old link there is
                        replaced; any other file is left alone and the start fails)

Line timing:
  --baud B              adds the wire time of request and answer, 10 bits a byte; 0 adds none
                        (default 115200)
  --turnaround-us U     the drive's delay before it answers, microseconds (default 300)
  --frame-gap-ms MS     a pause this long inside a frame discards the partial frame (default 10)

Drive timing:
  --erase-ms MS         time a flash erase takes before the drive answers (default 1000)
  --save-ms MS          time a save to flash takes before the drive answers (default 500;
                        the console waits 3000)

Motion (how the actual position follows the set position):
  --lag-ms MS           time constant of the first-order lag, milliseconds (default 20)
  --max-speed V         the motor's top speed, pulses per ms (the unit of a trajectory file's
                        speeds; default none)
  --max-accel A         the motor's largest acceleration, pulses per ms² (default none)

Faults (shares are 0..1 or a percentage such as 5%; reproducible for a given --seed):
  --drop SHARE          answers that never arrive
  --corrupt SHARE       answers with one bit flipped
  --delay SHARE         answers sent late, by --delay-ms
  --delay-ms MS         lateness of delayed answers (default 200)
  --wrong-echo SHARE    answers to echo codes (0x77, 0x96, 0x97) whose words differ from the request
  --silent-after N      hear N frames, then nothing more, as if the cable were pulled
  --lose SHARE          requests lost on the line before any drive hears them
  --burst SHARE         frames (requests and answers) hit by an error burst
  --burst-bits N[-M]    burst length in bits, in the order bits cross the wire; the first and
                        last flip, those between at random (default 1-16)
  --slip SHARE          frames (requests and answers) that gain a stray byte or lose one
  --seed N              seed of the fault choices (default 1)

Output:
  --log FILE            every frame in both directions, time-stamped, with the bus's verdict
  --report FILE         JSON summary written at exit: the line's counters, damaged frames per
                        frame check and how many each check let through, and per station the
                        frames, points queued and consumed (first and last ones, hash of all),
                        under-runs, flash state, and the true following error (the set
                        position of the point being executed minus the actual position) over
                        every QLX period: its largest magnitude with the time and the consumed
                        point, RMS, mean and the number of periods
  --keep N              consumed points kept in full at each end for the report (default 1000)
  --version             print the version and exit
  -h, --help            show this help and exit

Options take their value as the next argument or after '=': --stations 1,2 or --stations=1,2.

Drives start released, run mode 0, QLX period 10 ms, alarm limit 20, 115200 baud index.
)";
}

}  // namespace qlx::sim
