/*
 * Gives each reading half of each gap it borders in one walk over neighbouring pairs; e.g. times
 * 0, 1, 3 weigh 0.5, 1.5 and 1.
 */
#include "console/analysis/time_weights.h"

#include <stdexcept>

namespace qlx::analysis {

std::vector<double> TimeWeights(const std::vector<double>& times) {
  const std::size_t n = times.size();
  std::vector<double> weights(n, 0.0);
  double total = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double gap = times[i + 1] - times[i];
    // Written as !(gap >= 0), so a NaN time throws as well.
    if (!(gap >= 0)) {
      throw std::invalid_argument("the readings are not in the order they were taken");
    }
    weights[i] += gap / 2;
    weights[i + 1] += gap / 2;
    total += gap;
  }
  if (total <= 0) weights.assign(n, 1.0);
  return weights;
}

}  // namespace qlx::analysis
