// A whole stream of a trajectory into one drive's queue, as qlxctl runs it: an empty queue to
// start with (unless appending), the feed paced by the controller's step, motion started once
// the queue is full, and at the end the queue drained before the motion stops. Ends with an
// outcome value; the caller prints it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/comm/drive_link.h"
#include "console/run/monitor_values.h"
#include "console/run/queue_feeder.h"
#include "console/run/run_trace.h"
#include "console/run/speed_position_file.h"

namespace qlx {

struct StreamOptions {
  std::uint8_t station = 1;  // the drive whose queue is fed (255: every drive)
  int queueWriteMode = 1;    // 1 one 0x7A request per point, 2 the 0x7C + 0x7D pair
  FeedMode feed = FeedMode::Fast;
  // Points to send; the list repeats from its start.
  std::uint64_t points = 0;
  // Send for this long instead of a number of points.
  std::optional<std::chrono::steady_clock::duration> duration;
  bool startMotion = false;  // register 316 := 1 once the queue is full, := 0 after it drained
  bool append = false;       // keep what the queue holds instead of clearing it (register 309)
  // A full queue that the drive does not consume from ends the stream after this long.
  std::chrono::steady_clock::duration stallLimit = std::chrono::seconds(5);
  // A drive that answers nothing for this long ends the stream.
  std::chrono::steady_clock::duration silenceLimit = std::chrono::seconds(2);
  // When set, the monitor's readings of the drive are taken between the feed's ticks every
  // `recordInterval`, also while the queue drains, and handed over with the time they were
  // taken (the port cannot be shared with a second process that monitors).
  std::function<void(std::chrono::steady_clock::time_point, const MonitorValues&)> record;
  std::chrono::steady_clock::duration recordInterval = std::chrono::milliseconds(100);
  // When set, the drive's position is traced with the line's spare capacity (run_trace.h):
  // readings between the feed's exchanges whenever the feed does not need the line before one
  // is done, and between shortened bursts while the queue holds plenty, from the start of
  // motion until the drive has settled after the last point (or settleLimit has passed).
  RunTracer* trace = nullptr;
  std::chrono::steady_clock::duration settleLimit = std::chrono::seconds(2);
};

enum class StreamEnd {
  Done,
  Interrupted,  // the stop flag was raised (Ctrl-C)
  Stalled,      // queue full, nothing consumed for stallLimit
  DriveSilent,
  PortLost,
  Undetermined,  // a point's fate stayed open, or the queue is not where the host put it
  ClearRefused,  // register 309 not confirmed
  StartRefused,  // register 316 := 1 not confirmed
  StopRefused,   // register 316 := 0 not confirmed
};

struct StreamProgress {
  std::uint64_t sent = 0;
  int waiting = 0;             // points in the queue at the last look
  std::uint64_t ranEmpty = 0;  // times the host saw the queue empty while streaming
  bool draining = false;
  // The queue is full and the drive consumed nothing since: for how long.
  std::chrono::steady_clock::duration stalledFor{};
};

struct StreamReport {
  StreamEnd end = StreamEnd::Done;
  std::string reason;  // one line for a person when end != Done
  std::uint64_t sent = 0;
  std::uint64_t ranEmpty = 0;
  double seconds = 0;  // of feeding, without the drain; also when the stream ended early
  std::uint64_t traceReadings = 0;  // trace readings the drive answered
  bool Succeeded() const { return end == StreamEnd::Done; }
};

// Streams `data` to the options' station in their queue write mode. `progress` is
// called after every feed tick (may be empty); `stop` ends the stream between two ticks.
StreamReport RunStream(DriveLink& link, const SpeedPositionData& data, const StreamOptions& options,
                       const std::atomic<bool>& stop,
                       const std::function<void(const StreamProgress&)>& progress);

}  // namespace qlx
