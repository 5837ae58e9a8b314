// A bus of virtual drives behind one line: judges each received frame (check, address, code),
// lets the addressed stations execute it, and produces the answer the line carries back, with
// its wire timing and any injected fault.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/codec/link_frame.h"
#include "sim/bus_options.h"
#include "sim/fault_injector.h"
#include "sim/frame_assembler.h"
#include "sim/frame_log.h"
#include "sim/station.h"

namespace qlx::sim {

struct Transmission {
  TimePoint due;
  std::vector<std::uint8_t> bytes;  // a frame, or seven or nine bytes after a slip
  std::string note;
};

// How one frame check fared with the frames the line damaged: how many it judged and how many
// it let through all the same.
struct CheckTally {
  std::uint64_t damagedRequests = 0;  // damaged requests a station of this check judged
  std::uint64_t requestsPassed = 0;   // of those, whose check still matched
  std::uint64_t damagedAnswers = 0;   // damaged answers of stations of this check
  std::uint64_t answersPassed = 0;    // of those, that a host would take (8 bytes, check matches)
};

struct BusCounters {
  std::uint64_t framesHeard = 0;
  std::uint64_t bytesDiscarded = 0;
  std::uint64_t checkMismatches = 0;
  std::uint64_t absentStation = 0;
  std::uint64_t unknownCode = 0;
  std::uint64_t answersScheduled = 0;
  std::uint64_t answersDropped = 0;
  std::uint64_t answersCorrupted = 0;
  std::uint64_t answersDelayed = 0;
  std::uint64_t wrongEchoes = 0;
  std::uint64_t framesIgnoredSilent = 0;
  std::uint64_t broadcasts = 0;
  std::uint64_t requestsLost = 0;     // lost on the line before any drive heard them
  std::uint64_t requestsDamaged = 0;  // frames the drives heard that the line had garbled
  std::uint64_t answersDamaged = 0;   // answers garbled by a burst or a slip
  std::array<CheckTally, 2> checks;   // [0] CRC, [1] XOR
};

// What the line counts for one station (its drive counts the rest).
struct LineCounters {
  std::uint64_t frames = 0;           // frames addressed to it, broadcasts included
  std::uint64_t checkMismatches = 0;  // of those, with a check it does not speak
  std::uint64_t answers = 0;          // answers it put on the line
};

class Bus {
 public:
  // log may be null.
  Bus(const BusOptions& options, TimePoint now, FrameLog* log);

  // Bytes from the host that arrived at `at`: cut into frames, passed over the line with its
  // faults, and handled by the drives. Returns the answers to send.
  std::vector<Transmission> Receive(const std::uint8_t* data, std::size_t length, TimePoint at);
  // Drops partial frames whose gap ran out by `now`.
  void ExpireFrames(TimePoint now);

  void AdvanceTo(TimePoint now);
  // The next drive event or partial-frame expiry.
  TimePoint NextEvent() const;

  Station* Find(std::uint8_t address);
  const Station* Find(std::uint8_t address) const;
  std::int16_t CheckModeOf(std::uint8_t address) const;
  const LineCounters* LineCountersOf(std::uint8_t address) const;
  std::vector<std::uint8_t> Addresses() const;
  const BusCounters& Counters() const { return counters_; }
  const BusOptions& Options() const { return options_; }

 private:
  struct Member {
    StationConfig config;
    std::unique_ptr<Station> station;
    LineCounters line;
  };

  // A frame as the drives heard it; `damaged` when the line garbled it on the way.
  std::vector<Transmission> HandleFrame(const kolvane::FrameBytes& frame, TimePoint receivedAt,
                                        bool damaged);
  std::vector<Transmission> Answer(Member& member, const kolvane::FrameFields& request,
                                   const Reply& reply, TimePoint receivedAt, std::string& verdict);
  void NoteDiscarded(std::size_t bytes, TimePoint at);
  CheckTally& TallyOf(std::int16_t checkMode);

  BusOptions options_;
  FrameLog* log_;
  FaultInjector faults_;
  FrameAssembler sent_;      // the frames as the host put them on the line
  FrameAssembler arriving_;  // what reaches the drives, after the line's faults
  std::map<std::uint8_t, Member> members_;
  BusCounters counters_;
};

}  // namespace qlx::sim
