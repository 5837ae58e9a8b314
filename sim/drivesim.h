// The virtual drive bus as a library: a pseudo-terminal served on a thread of its own, plus
// the means to look inside the drives while a client talks to them.
//
//   qlx::sim::BusOptions options;
//   options.stations = {{1, qlx::sim::kCheckCrc}, {2, qlx::sim::kCheckXor}};
//   qlx::sim::DriveSim sim(options);
//   sim.Start();
//   ... open sim.SlavePath() as a serial port ...
//   sim.Stop();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/bus.h"
#include "sim/bus_options.h"
#include "sim/flash_memory.h"
#include "sim/following_truth.h"
#include "sim/queued_point.h"
#include "sim/station.h"

namespace qlx::sim {

struct ConsumedSummary {
  std::uint64_t count = 0;
  std::uint64_t hash = 0;
  bool complete = false;            // the kept points are all of them
  std::vector<QueuedPoint> points;  // all of them, or the first and the last ones
};

// The true following error of one drive (see FollowingTruth).
struct FollowingErrorTruth {
  FollowingSummary summary;
  bool complete = false;             // the kept periods are all of them
  std::vector<PeriodError> periods;  // all of them, or the first and the last ones
};

struct MotionSnapshot {
  double setPosition = 0;
  double actualPosition = 0;
  double setSpeed = 0;  // pulses per ms
  double actualSpeed = 0;
};

class DriveSim {
 public:
  // Creates the pseudo-terminal, the link, the log and the drives; throws std::runtime_error or
  // std::invalid_argument with a reason a person can act on.
  explicit DriveSim(const BusOptions& options);
  ~DriveSim();
  DriveSim(const DriveSim&) = delete;
  DriveSim& operator=(const DriveSim&) = delete;

  // Serves the line on a thread of its own until Stop.
  void Start();
  // Stops serving and writes the report when a report path was given. Safe to call twice.
  void Stop();

  const std::string& SlavePath() const;
  // The time the bus was made: the report counts its times from here.
  TimePoint StartTime() const;
  // The frame log takes its place at Stop; until then its lines, written at once, are in this
  // file beside it (empty without a log).
  std::string FrameLogBeingWritten() const;

  // Inspection and set-up of one station; std::out_of_range for an absent station.
  std::uint16_t ReadRegister(std::uint8_t station, std::uint16_t number);
  // As a register write request would do it.
  void WriteRegister(std::uint8_t station, std::uint16_t number, std::uint16_t value);
  std::vector<QueuedPoint> QueueContents(std::uint8_t station);
  ConsumedSummary Consumed(std::uint8_t station);
  std::vector<std::uint16_t> FlashImage(std::uint8_t station);
  VerifyResult LastFlashVerify(std::uint8_t station);
  MotionSnapshot Motion(std::uint8_t station);
  FollowingErrorTruth FollowingError(std::uint8_t station);
  StationCounters Counters(std::uint8_t station);
  LineCounters Line(std::uint8_t station);
  BusCounters Counters();

  std::string ReportJson();

  // Waits until condition() holds, re-checking whenever the bus changes; false on timeout.
  // condition may call the inspection functions above.
  bool WaitFor(const std::function<bool()>& condition, Millis timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlx::sim
