// Everything that shapes a virtual bus: its stations, the line and the faults it injects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/follow_model.h"
#include "sim/sim_clock.h"

namespace qlx::sim {

// The frame check a station speaks: 0 CRC-16/MODBUS, 1 the XOR pair.
inline constexpr std::int16_t kCheckCrc = 0;
inline constexpr std::int16_t kCheckXor = 1;

struct StationConfig {
  std::uint8_t address = 1;
  std::int16_t checkMode = kCheckCrc;
};

struct LineTiming {
  // 0: no wire time at all.
  std::uint32_t baud = 115200;
  Micros turnaround{300};

  // 10 bits a byte: start, eight data bits, stop.
  Micros WireTime(std::size_t bytes) const {
    if (baud == 0) return Micros(0);
    return Micros((static_cast<std::uint64_t>(bytes) * 10U * 1000000U + baud - 1) / baud);
  }
};

struct FaultOptions {
  // Shares of answers, 0..1.
  double drop = 0;
  double corrupt = 0;
  double delay = 0;
  Millis delayBy{200};
  // Share of echo-code answers whose words do not repeat the request.
  double wrongEcho = 0;
  // Frames the bus hears before the line goes dead; negative: never.
  std::int64_t silentAfter = -1;
  std::uint64_t seed = 1;

  // The harsher line, in both directions unless said otherwise (shares of frames, 0..1):
  // requests lost before any drive hears them;
  double lose = 0;
  // frames hit by an error burst of burstMinBits..burstMaxBits bits, counted in the order the
  // bits go over the wire (each byte least significant bit first): the first and the last bit of
  // the burst flip, each bit between them at random;
  double burst = 0;
  int burstMinBits = 1;
  int burstMaxBits = 16;
  // frames that gain a stray byte or lose one of theirs.
  double slip = 0;
};

struct BusOptions {
  std::vector<StationConfig> stations{{1, kCheckCrc}};
  LineTiming timing;
  FaultOptions faults;
  Millis eraseDelay{1000};
  Millis saveDelay{500};
  // A pause this long inside a frame discards the bytes so far, so framing recovers from a
  // lost or stray byte.
  Millis frameGap{10};
  // Consumed points, and periods of the following error, kept in full at each end of the record.
  std::size_t keepConsumed = 1000;
  // How every drive's motor follows its set position.
  FollowModel follow;
  std::string linkPath;    // symbolic link to the device, when not empty
  std::string logPath;     // frame log, when not empty
  std::string reportPath;  // JSON report written when the bus stops, when not empty
};

}  // namespace qlx::sim
