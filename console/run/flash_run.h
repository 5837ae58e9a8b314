// A run of the trajectory in a drive's flash, as qlxctl flash --run plays it: the drive set to
// play its flash (run mode 1), started, and ended after its run count of passes (stopped after
// one pass when the count is 0, which repeats without end); then its run mode is set back.
//
// The drive does not tell which flash point it plays (no register counts them), so a traced
// flash run reads the set position with the actual one: the low words of both in one request
// (registers 171 and 173), then each whole (170/171, 172/173) to place them. The set position
// is the commanded one, so the error is known exactly at each reading; which point it belongs to
// is found from the time since the start and the set position (see FlashTraceCollector).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "console/comm/drive_link.h"

namespace qlx {

struct FlashReading {
  std::chrono::steady_clock::time_point takenAt;  // the middle of the request that read both
  std::int64_t setPosition = 0;
  std::int64_t actualPosition = 0;
};

// The drive's setup for a flash run, as read before it starts.
struct FlashRunSetup {
  int periodMs = 1;            // register 313
  int interval = 1;            // register 322: periods a flash point is held
  int runCount = 0;            // register 320; 0 repeats without end
  bool relative = true;        // register 45 = 0
  std::int64_t setBefore = 0;  // the set position before the run (where relative points start)
};

class FlashRunTracer {
 public:
  virtual ~FlashRunTracer() = default;
  // The run was started at `startedAt` (the middle of the confirmed start request).
  virtual void Begin(const FlashRunSetup& setup,
                     std::chrono::steady_clock::time_point startedAt) = 0;
  virtual void Take(const FlashReading& reading) = 0;
  // After the run ended (`played` points in all): the readings since show the drive at rest.
  virtual bool Settled(std::uint64_t played) = 0;
  virtual void Stopped(std::chrono::steady_clock::time_point at) = 0;
};

// One reading of set and actual position at one instant; nothing when a read went unanswered.
std::optional<FlashReading> ReadFlashPositions(DriveLink& link, std::uint8_t address);

struct FlashRunOptions {
  std::uint8_t station = 1;
  std::size_t points = 0;  // in the flash trajectory
  FlashRunTracer* trace = nullptr;
  std::chrono::steady_clock::duration settleLimit = std::chrono::seconds(2);
};

struct FlashRunReport {
  bool succeeded = false;
  std::string reason;  // one line for a person when it did not
  bool interrupted = false;
  std::uint64_t passes = 0;  // played, or the one the run was stopped after
  std::uint64_t played = 0;  // points
  double seconds = 0;
  std::uint64_t readings = 0;
};

// Plays the flash trajectory of the link's drive address; `stop` ends it early (the drive is
// stopped). The drive must hold a verified flash trajectory of `options.points` points.
FlashRunReport RunFlash(DriveLink& link, const FlashRunOptions& options,
                        const std::atomic<bool>& stop);

}  // namespace qlx
