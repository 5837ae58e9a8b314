// One round of the monitor readings the main window and the axis network window show:
// set and actual position, set and actual speed, queue head and tail, read in that order and
// stopping at the first unanswered request (later fields stay empty).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/comm/drive_link.h"
#include "console/comm/session_settings.h"

namespace qlx {

struct MonitorValues {
  std::optional<std::int32_t> setPosition;     // pulses
  std::optional<std::int32_t> actualPosition;  // pulses
  std::optional<double> setSpeed;              // rpm (the drive sends tenths)
  std::optional<double> actualSpeed;           // rpm
  std::optional<std::uint16_t> queueHead;
  std::optional<std::uint16_t> queueTail;
  bool Complete() const { return queueTail.has_value(); }
};

// What a chart channel shows: the index of the channel's drop-down entry.
enum class MonitorChannel { SetPosition = 0, ActualPosition = 1, SetSpeed = 2, ActualSpeed = 3 };

MonitorValues ReadMonitorValues(DriveLink& link, std::uint8_t address);

// What a window shows of one drive after a monitor read.
struct MonitorReading {
  MonitorValues values;
  // Register 312, read only when fast feed leaves the queue state to the monitor.
  std::optional<std::uint16_t> queueState;
  std::chrono::steady_clock::time_point takenAt{};
};

// The monitor values of `station`; when they are complete and the feed is fast (which never
// reads the queue state itself), also the queue state.
MonitorReading ReadMonitor(DriveLink& link, std::uint8_t station, FeedMode feed);

// A monitor tick of the windows: first a probe of `probeStation` (the session's drive address),
// then the monitor read of `station`. Nothing when the probe went unanswered.
std::optional<MonitorReading> ProbeAndReadMonitor(DriveLink& link, std::uint8_t probeStation,
                                                  std::uint8_t station, FeedMode feed);

// The value a channel selects, when it was read.
std::optional<double> ChannelValue(const MonitorValues& values, int channel);

}  // namespace qlx
