// Value of the one Lagrange polynomial through all key points, in single precision
// (every product and sum is rounded to float as it is formed).
#pragma once

#include <span>

namespace qlx {

// With one key point the value is y_0 everywhere; with none it is 0.
float LagrangeValue(std::span<const float> x, std::span<const float> y, float t);

}  // namespace qlx
