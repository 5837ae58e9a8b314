// The chart history of the main window's two channels: the last 100 monitor readings each.
#pragma once

#include <cstddef>
#include <deque>

#include "console/run/monitor_values.h"

namespace qlx {

class MonitorHistory {
 public:
  static constexpr std::size_t kLength = 100;

  // Both lists start with 100 zeros.
  MonitorHistory();

  // Start of a monitor tick: a list holding 100 or more values loses its oldest.
  void DropOldest();

  // Appends to each list the reading its channel selects, when that reading was taken. A
  // channel outside 0..3 (only a damaged settings file gives one) gets nothing.
  void Record(const MonitorValues& values, int channel1, int channel2);

  // List 0 feeds chart series 1, list 1 series 2. Oldest first.
  const std::deque<double>& Samples(int list) const;

 private:
  std::deque<double> lists_[2];
};

}  // namespace qlx
