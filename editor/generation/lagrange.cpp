#include "editor/generation/lagrange.h"

#include <cstddef>

namespace qlx {

float LagrangeValue(std::span<const float> x, std::span<const float> y, float t) {
  const std::size_t n = x.size();
  float sum = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    float num = 1.0f;
    float den = 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      num = num * (t - x[i]);
      den = den * (x[k] - x[i]);
    }
    const float w = num / den;
    sum = sum + y[k] * w;
  }
  return sum;
}

}  // namespace qlx
