/*
 * Formats monitor readings as CSV text: a header naming the columns, and rows printed with
 * snprintf into a fixed buffer, the time to milliseconds and speeds to tenths.
 */
#include "console/run/monitor_csv.h"

#include <cstdio>

namespace qlx {

std::string MonitorCsvHeader(bool withStation) {
  return std::string("time_s,") + (withStation ? "station," : "") +
         "set_position,actual_position,set_speed_rpm,actual_speed_rpm,queue_head,queue_tail\n";
}

std::string MonitorCsvRow(double seconds, std::optional<std::uint8_t> station,
                          const MonitorValues& v) {
  // Every optional in `v` is dereferenced, so only a complete reading may be passed; the station
  // column appears only when `station` holds a value.
  char row[160];
  const int stationNumber = station ? *station : 0;
  const int length = station
                         ? std::snprintf(row, sizeof row, "%.3f,%d,%d,%d,%.1f,%.1f,%u,%u\n",
                                         seconds, stationNumber, *v.setPosition, *v.actualPosition,
                                         *v.setSpeed, *v.actualSpeed, *v.queueHead, *v.queueTail)
                         : std::snprintf(row, sizeof row, "%.3f,%d,%d,%.1f,%.1f,%u,%u\n", seconds,
                                         *v.setPosition, *v.actualPosition, *v.setSpeed,
                                         *v.actualSpeed, *v.queueHead, *v.queueTail);
  // A negative snprintf result, an encoding error, yields an empty string rather than a negative
  // length.
  return std::string(row, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace qlx
