/*
 * Picks round tick values for a plot axis and writes their labels. NiceTicks widens an empty or
 * non-finite range and chooses a step of 1, 2 or 5 times a power of ten that is at least the range
 * divided by `most`. It then pushes both ends out to multiples of that step. TickText gives a
 * value as many decimals as the step needs.
 */
#include "console/analysis/plot_axis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "console/analysis/number_text.h"

namespace qlx::analysis {

AxisTicks NiceTicks(double low, double high, int most) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
  if (high < low) std::swap(low, high);
  if (high - low <= 0) {
    // A zero-width range is padded by 10% of its value either side, or by 1 around zero.
    const double pad = std::abs(low) > 0 ? std::abs(low) * 0.1 : 1;
    low -= pad;
    high += pad;
  }
  const double raw = (high - low) / std::max(1, most);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power * 10;
  // Example: range 0..7 with most 5 gives raw 1.4 and power 1; factor 2 is the first to reach 1.4,
  // so the step is 2 and the ticks run 0, 2, 4, 6, 8.
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (power * factor >= raw) {
      step = power * factor;
      break;
    }
  }
  AxisTicks ticks;
  ticks.step = step;
  ticks.low = std::floor(low / step) * step;
  ticks.high = std::ceil(high / step) * step;
  // Half a step of slack keeps rounding in the sum from dropping the top tick, and values within a
  // millionth of a step of zero are written as exactly 0.
  for (double v = ticks.low; v <= ticks.high + step / 2; v += step) {
    ticks.values.push_back(std::abs(v) < step / 1e6 ? 0.0 : v);
  }
  return ticks;
}

QString TickText(double value, double step) {
  // Example: step 0.05 gives ceil(1.301), which is 2 places; the -1e-9 keeps step 0.1 at 1 place
  // despite rounding in log10.
  const int places = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return QString::fromStdString(Decimal(value, places));
}

}  // namespace qlx::analysis
