// Axis ranges and tick marks of the analysis plot: round numbers a person reads at a glance.
#pragma once

#include <QString>
#include <vector>

namespace qlx::analysis {

struct AxisTicks {
  double low = 0;  // the axis spans low..high, widened to whole steps
  double high = 1;
  double step = 1;
  std::vector<double> values;
};

// At most about `most` ticks over low..high, a step of 1, 2 or 5 times a power of ten; an empty
// range is widened around its value.
AxisTicks NiceTicks(double low, double high, int most);

// A tick's text with the decimals its step needs.
QString TickText(double value, double step);

}  // namespace qlx::analysis
