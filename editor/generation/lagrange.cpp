#include "editor/generation/lagrange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qlx {

namespace {

// Times are worked in blocks, each step of the written form over the whole block at once, so the
// compiler can take several times per instruction; every time still sees the same steps in the
// same order, so every value rounds as the written form rounds it.
constexpr std::size_t kBlock = 64;

// Products of many factors are kept as a mantissa and a binary exponent: the mantissa is brought
// back near 1 whenever it leaves [2^-500, 2^500], far from where a double overflows.
constexpr double kRenormaliseAbove = 0x1p+500;
constexpr double kRenormaliseBelow = 0x1p-500;

void Renormalise(double& mantissa, int& exponent) {
  if (std::fabs(mantissa) <= kRenormaliseAbove && std::fabs(mantissa) >= kRenormaliseBelow) return;
  int e = 0;
  mantissa = std::frexp(mantissa, &e);
  exponent += e;
}

}  // namespace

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

LagrangePolynomial::LagrangePolynomial(std::span<const float> x, std::span<const float> y)
    : x_(x.begin(), x.end()), y_(y.begin(), y.end()) {
  const std::size_t n = x_.size();

  // The written form's denominators, rounded in its order.
  denominators_.resize(n);
  writtenCanHold_ = true;
  for (std::size_t k = 0; k < n; ++k) {
    float den = 1.0f;
    for (std::size_t i = 0; i < n; ++i)
      if (i != k) den = den * (x_[k] - x_[i]);
    denominators_[k] = den;
    // An infinite denominator turns its weight into 0 (or NaN) at every time: the written form
    // has overflowed everywhere, even where its sum still looks finite.
    if (!std::isfinite(den) || den == 0.0f) writtenCanHold_ = false;
  }

  // The double form's weights. The differences are scaled to the span of x / 4, which keeps
  // their products near 1 for well-spread key points; the exponents take the rest.
  xd_.assign(x_.begin(), x_.end());
  if (n == 0) return;
  const auto [low, high] = std::minmax_element(xd_.begin(), xd_.end());
  const double span = *high - *low;
  const double scale = span > 0.0 ? 4.0 / span : 1.0;
  std::vector<double> mantissas(n);
  std::vector<int> exponents(n);
  int largest = 0;
  for (std::size_t k = 0; k < n; ++k) {
    double product = 1.0;
    int exponent = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      product *= scale * (xd_[k] - xd_[i]);
      Renormalise(product, exponent);
    }
    int e = 0;
    mantissas[k] = std::frexp(1.0 / product, &e);
    exponents[k] = e - exponent;
    largest = k == 0 ? exponents[k] : std::max(largest, exponents[k]);
  }
  // A factor common to all weights cancels out of the barycentric form: the largest weight is
  // brought near 1, and a weight below 2^-1074 of it counts nowhere.
  weights_.resize(n);
  for (std::size_t k = 0; k < n; ++k)
    weights_[k] = std::ldexp(mantissas[k], exponents[k] - largest);
}

double LagrangePolynomial::DoubleValue(double t) const {
  const std::size_t n = xd_.size();
  if (n == 0) return 0.0;
  double numerator = 0.0;
  double denominator = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double d = t - xd_[k];
    if (d == 0.0) return y_[k];
    const double q = weights_[k] / d;
    numerator += q * y_[k];
    denominator += q;
  }
  return numerator / denominator;
}

void LagrangePolynomial::WrittenValues(const float* t, std::size_t count, float* values) const {
  const std::size_t n = x_.size();
  for (std::size_t start = 0; start < count; start += kBlock) {
    const std::size_t used = std::min(kBlock, count - start);
    float times[kBlock];
    float prefix[kBlock];  // num's product over the key points before k, as the written form has it
    float num[kBlock];
    float sum[kBlock];
    for (std::size_t s = 0; s < kBlock; ++s) {
      times[s] = t[start + std::min(s, used - 1)];
      prefix[s] = 1.0f;
      sum[s] = 0.0f;
    }
    for (std::size_t k = 0; k < n; ++k) {
      std::copy(prefix, prefix + kBlock, num);
      for (std::size_t i = k + 1; i < n; ++i) {
        const float xi = x_[i];
        for (std::size_t s = 0; s < kBlock; ++s) num[s] = num[s] * (times[s] - xi);
      }
      const float den = denominators_[k];
      const float yk = y_[k];
      for (std::size_t s = 0; s < kBlock; ++s) {
        const float w = num[s] / den;
        sum[s] = sum[s] + yk * w;
      }
      const float xk = x_[k];
      for (std::size_t s = 0; s < kBlock; ++s) prefix[s] = prefix[s] * (times[s] - xk);
    }
    std::copy(sum, sum + used, values + start);
  }
}

void LagrangePolynomial::Values(const float* t, std::size_t count, float* values) const {
  if (writtenCanHold_) {
    WrittenValues(t, count, values);
  } else {
    std::fill(values, values + count, std::numeric_limits<float>::quiet_NaN());
  }
  // Once any product of the written form overflows, its sum is an infinity or NaN: that is
  // where the double form takes over.
  for (std::size_t s = 0; s < count; ++s)
    if (!std::isfinite(values[s])) values[s] = static_cast<float>(DoubleValue(t[s]));
}

}  // namespace qlx
