/*
 * Keeps two fixed-length sample queues that feed the chart: on each tick DropOldest trims any full
 * list, then Record appends the selected channels' readings.
 */
#include "console/main/monitor_history.h"

namespace qlx {

MonitorHistory::MonitorHistory() {
  for (auto& list : lists_) list.assign(kLength, 0.0);
}

void MonitorHistory::DropOldest() {
  for (auto& list : lists_) {
    if (list.size() >= kLength) list.pop_front();
  }
}

void MonitorHistory::Record(const MonitorValues& values, int channel1, int channel2) {
  const int channels[2] = {channel1, channel2};
  for (int i = 0; i < 2; ++i) {
    if (const auto value = ChannelValue(values, channels[i])) lists_[i].push_back(*value);
  }
}

const std::deque<double>& MonitorHistory::Samples(int list) const {
  // Any list index other than 0 reads list 1.
  return lists_[list == 0 ? 0 : 1];
}

}  // namespace qlx
