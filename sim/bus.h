// A bus of virtual drives behind one line: judges each received frame (check, address, code),
// lets the addressed stations execute it, and produces the answer the line carries back, with
// its wire timing and any injected fault.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus_options.h"
#include "fault_injector.h"
#include "frame_log.h"
#include "link_frame.h"
#include "station.h"

namespace qlx::sim {

struct Transmission {
  TimePoint due;
  kolvane::FrameBytes bytes{};
  std::string note;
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
};

// What the line counts for one station (its drive counts the rest).
struct LineCounters {
  std::uint64_t frames = 0;          // frames addressed to it, broadcasts included
  std::uint64_t checkMismatches = 0;  // of those, with a check it does not speak
  std::uint64_t answers = 0;          // answers it put on the line
};

class Bus {
 public:
  // log may be null.
  Bus(const BusOptions& options, TimePoint now, FrameLog* log);

  // Returns the answer to send, if any.
  std::vector<Transmission> HandleFrame(const kolvane::FrameBytes& frame, TimePoint receivedAt);
  void NoteDiscarded(std::size_t bytes, TimePoint at);

  void AdvanceTo(TimePoint now);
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

  std::vector<Transmission> Answer(Member& member, const kolvane::FrameFields& request,
                                   const Reply& reply, TimePoint receivedAt, std::string& verdict);

  BusOptions options_;
  FrameLog* log_;
  FaultInjector faults_;
  std::map<std::uint8_t, Member> members_;
  BusCounters counters_;
};

}  // namespace qlx::sim
