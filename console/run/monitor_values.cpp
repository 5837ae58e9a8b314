/*
 * Reads one round of monitor values through DriveLink, filling fields in order and returning at
 * the first unanswered request so later fields stay empty; ChannelValue picks one field for a
 * chart channel.
 */
#include "console/run/monitor_values.h"

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"

namespace qlx {

namespace {

// The joined value counts tenths of an rpm: a joined value of 15 gives 1.5.
std::optional<double> ReadSpeed(DriveLink& link, std::uint8_t address, std::uint8_t code) {
  std::uint16_t high = 0, low = 0;
  if (!link.Transact(code, high, address, low)) return std::nullopt;
  return JoinWords(high, low) / 10.0;
}

}  // namespace

MonitorValues ReadMonitorValues(DriveLink& link, std::uint8_t address) {
  MonitorValues values;
  auto pair = link.ReadPair(address, reg::kSetPositionHigh, reg::kSetPositionLow);
  if (!pair) return values;
  values.setPosition = JoinWords(pair->first, pair->second);
  if (!(pair = link.ReadPair(address, reg::kActualPositionHigh, reg::kActualPositionLow)))
    return values;
  values.actualPosition = JoinWords(pair->first, pair->second);
  // The assignment inside the condition stores the speed and tests it at once; an empty result
  // returns with that field and all later ones empty.
  if (!(values.setSpeed = ReadSpeed(link, address, code::kReadSetSpeed))) return values;
  if (!(values.actualSpeed = ReadSpeed(link, address, code::kReadActualSpeed))) return values;
  if (!(pair = link.ReadPair(address, reg::kQueueHead, reg::kQueueTail))) return values;
  values.queueHead = pair->first;
  values.queueTail = pair->second;
  return values;
}

std::optional<double> ChannelValue(const MonitorValues& values, int channel) {
  // An int outside 0 to 3 matches no case and reaches the empty result after the switch.
  switch (static_cast<MonitorChannel>(channel)) {
    case MonitorChannel::SetPosition:
      // The int32 position is widened to double here.
      if (values.setPosition) return *values.setPosition;
      return std::nullopt;
    case MonitorChannel::ActualPosition:
      if (values.actualPosition) return *values.actualPosition;
      return std::nullopt;
    case MonitorChannel::SetSpeed: return values.setSpeed;
    case MonitorChannel::ActualSpeed: return values.actualSpeed;
  }
  return std::nullopt;
}

}  // namespace qlx
