// The one Lagrange polynomial through all key points.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace qlx {

// The written form: every product and sum rounded to single precision as it is formed. With
// one key point the value is y_0 everywhere; with none it is 0.
float LagrangeValue(std::span<const float> x, std::span<const float> y, float t);

// The same polynomial evaluated at many times. Where the written form gives a finite value it is
// that value, bit for bit (saved files stay as they were); where one of its single-precision
// products overflows, the value is the polynomial's in double precision (the barycentric form
// sum(w_k y_k / (t - x_k)) / sum(w_k / (t - x_k)), its weights made with their binary exponents
// kept apart so none overflows), rounded to single precision. What does not depend on t (the
// weights' denominators) is computed once. The x must differ from one another (SampleKeyPoints
// checks that first).
class LagrangePolynomial {
 public:
  LagrangePolynomial(std::span<const float> x, std::span<const float> y);

  // Values at the times t[0 .. count): each a float as a sample keeps it, or an infinity or NaN
  // where the polynomial does not fit one.
  void Values(const float* t, std::size_t count, float* values) const;

  // True when every denominator of the written form is a finite number other than 0, so the
  // written form can hold at some times; false means every value comes from the double form.
  bool WrittenFormCanHold() const { return writtenCanHold_; }
  // The double-precision value at t (the form used where the written one overflows).
  double DoubleValue(double t) const;

 private:
  void WrittenValues(const float* t, std::size_t count, float* values) const;

  std::vector<float> x_;
  std::vector<float> y_;
  std::vector<float> denominators_;  // of the written form, in its order of rounding
  bool writtenCanHold_ = false;
  // The double form's x and weights: w_k = 1 / prod_{i != k} (x_k - x_i), all times one factor.
  std::vector<double> xd_;
  std::vector<double> weights_;
};

}  // namespace qlx
