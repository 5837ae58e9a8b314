#include "sim/sim_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace qlx::sim {
namespace {

constexpr std::size_t kMaxStations = 10;

[[noreturn]] void Bad(const std::string& option, const std::string& value, const std::string& why) {
  throw std::invalid_argument(option + " " + value + ": " + why);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

long long Integer(const std::string& option, const std::string& text, long long low,
                  long long high) {
  if (text.empty()) Bad(option, text, "a number is needed");
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') Bad(option, text, "not a whole number");
  if (value < low || value > high) {
    Bad(option, text, "out of range " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

// "0.25" or "25%".
double Share(const std::string& option, const std::string& text) {
  std::string number = text;
  double scale = 1;
  if (!number.empty() && number.back() == '%') {
    number.pop_back();
    scale = 100;
  }
  char* end = nullptr;
  errno = 0;
  const double value = number.empty() ? -1 : std::strtod(number.c_str(), &end) / scale;
  if (number.empty() || errno != 0 || *end != '\0' || !(value >= 0 && value <= 1)) {
    Bad(option, text, "a share from 0 to 1 (or 0% to 100%) is needed");
  }
  return value;
}

// A decimal number above 0 and at most `high`, such as "20" or "2.5".
double Positive(const std::string& option, const std::string& text, double high) {
  char* end = nullptr;
  errno = 0;
  const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !(value > 0 && value <= high)) {
    char range[64];
    std::snprintf(range, sizeof range, "a number above 0 and at most %g is needed", high);
    Bad(option, text, range);
  }
  return value;
}

// "N" or "N-M", bits of a burst from 1 to 64.
void BurstBits(const std::string& option, const std::string& text, FaultOptions& faults) {
  const std::size_t dash = text.find('-');
  const long long low = Integer(option, text.substr(0, dash), 1, 64);
  const long long high =
      dash == std::string::npos ? low : Integer(option, text.substr(dash + 1), 1, 64);
  if (high < low) Bad(option, text, "the longest burst is shorter than the shortest");
  faults.burstMinBits = static_cast<int>(low);
  faults.burstMaxBits = static_cast<int>(high);
}

std::int16_t CheckMode(const std::string& option, const std::string& text) {
  if (text == "crc") return kCheckCrc;
  if (text == "xor") return kCheckXor;
  Bad(option, text, "the check is crc or xor");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  BusOptions& bus = line.bus;
  std::string stations = "1";
  std::string check = "crc";

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    std::string value;
    bool hasValue = false;
    if (const std::size_t equals = option.find('=');
        option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
      hasValue = true;
    }
    if (option == "--help" || option == "-h") {
      line.help = true;
      continue;
    }
    if (option == "--version") {
      line.version = true;
      continue;
    }
    auto next = [&]() -> const std::string& {
      if (!hasValue) {
        if (i + 1 >= arguments.size()) Bad(option, "", "a value is needed");
        value = arguments[++i];
      }
      return value;
    };
    if (option == "--stations") {
      stations = next();
    } else if (option == "--check") {
      check = next();
    } else if (option == "--baud") {
      bus.timing.baud = static_cast<std::uint32_t>(Integer(option, next(), 0, 10000000));
    } else if (option == "--turnaround-us") {
      bus.timing.turnaround = Micros(Integer(option, next(), 0, 10000000));
    } else if (option == "--link") {
      bus.linkPath = next();
    } else if (option == "--log") {
      bus.logPath = next();
    } else if (option == "--report") {
      bus.reportPath = next();
    } else if (option == "--erase-ms") {
      bus.eraseDelay = Millis(Integer(option, next(), 0, 600000));
    } else if (option == "--save-ms") {
      bus.saveDelay = Millis(Integer(option, next(), 0, 600000));
    } else if (option == "--frame-gap-ms") {
      bus.frameGap = Millis(Integer(option, next(), 1, 60000));
    } else if (option == "--keep") {
      bus.keepConsumed = static_cast<std::size_t>(Integer(option, next(), 0, 100000000));
    } else if (option == "--lag-ms") {
      bus.follow.lagMs = Positive(option, next(), 600000);
    } else if (option == "--max-speed") {
      bus.follow.maxSpeed = Positive(option, next(), 1e9);
    } else if (option == "--max-accel") {
      bus.follow.maxAccel = Positive(option, next(), 1e9);
    } else if (option == "--seed") {
      bus.faults.seed =
          static_cast<std::uint64_t>(Integer(option, next(), 0, 0x7FFFFFFFFFFFFFFFLL));
    } else if (option == "--drop") {
      bus.faults.drop = Share(option, next());
    } else if (option == "--corrupt") {
      bus.faults.corrupt = Share(option, next());
    } else if (option == "--delay") {
      bus.faults.delay = Share(option, next());
    } else if (option == "--delay-ms") {
      bus.faults.delayBy = Millis(Integer(option, next(), 0, 600000));
    } else if (option == "--wrong-echo") {
      bus.faults.wrongEcho = Share(option, next());
    } else if (option == "--lose") {
      bus.faults.lose = Share(option, next());
    } else if (option == "--burst") {
      bus.faults.burst = Share(option, next());
    } else if (option == "--burst-bits") {
      BurstBits(option, next(), bus.faults);
    } else if (option == "--slip") {
      bus.faults.slip = Share(option, next());
    } else if (option == "--silent-after") {
      bus.faults.silentAfter = Integer(option, next(), 0, 0x7FFFFFFFFFFFFFFFLL);
    } else {
      throw std::invalid_argument("unknown option " + arguments[i] + " (see --help)");
    }
  }

  bus.stations.clear();
  for (const std::string& part : Split(stations, ',')) {
    const auto address = static_cast<std::uint8_t>(Integer("--stations", part, 1, 254));
    if (std::any_of(bus.stations.begin(), bus.stations.end(),
                    [&](const StationConfig& s) { return s.address == address; })) {
      Bad("--stations", stations, "station " + part + " appears twice");
    }
    bus.stations.push_back({address, kCheckCrc});
  }
  if (bus.stations.empty()) Bad("--stations", stations, "at least one station is needed");
  if (bus.stations.size() > kMaxStations)
    Bad("--stations", stations, "a bus has at most 10 stations");

  if (check.find(':') == std::string::npos) {
    const std::int16_t mode = CheckMode("--check", check);
    for (StationConfig& station : bus.stations) station.checkMode = mode;
  } else {
    for (const std::string& part : Split(check, ',')) {
      const std::size_t colon = part.find(':');
      if (colon == std::string::npos) Bad("--check", check, "write station:crc or station:xor");
      const auto address = Integer("--check", part.substr(0, colon), 1, 254);
      auto station = std::find_if(bus.stations.begin(), bus.stations.end(),
                                  [&](const StationConfig& s) { return s.address == address; });
      if (station == bus.stations.end()) {
        Bad("--check", check, "station " + std::to_string(address) + " is not in --stations");
      }
      station->checkMode = CheckMode("--check", part.substr(colon + 1));
    }
  }
  return line;
}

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

Drives start released, run mode 0, QLX period 10 ms, alarm limit 20, 115200 baud index.
)";
}

}  // namespace qlx::sim
