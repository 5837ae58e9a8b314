// Evaluating a compiled formula allocates nothing: this binary counts every allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "editor/math/formula.h"
#include "editor/math/formula_compiled.h"

namespace {
// Incremented by every call to the replacement operator new below, which the default array and
// nothrow forms also reach, so a test can read it before and after a stretch of code; atomic so
// allocations from any thread are counted.
std::atomic<long> allocations{0};
}  // namespace

// A zero-size request still asks malloc for one byte, so a distinct non-null pointer comes back;
// if malloc fails, bad_alloc is thrown as the standard requires.
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Paired with the malloc in operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(CompiledFormula, EvaluatingAllocatesNothing) {
  const std::string position = "30000*sin(2*pi*x/10000)";
  const std::string velocity = DifferentiateFormula(NormaliseFormula(position, 1), 1);
  const std::string acceleration = DifferentiateFormula(velocity, 1);
  for (const std::string& text :
       {position, velocity, acceleration, std::string("1/(x-200)+sqrt(x)-x%7^2")}) {
    const CompiledFormula formula(text);
    double sum = 0.0;
    // Read after the formula is built, so only the Evaluate calls below are counted; compiling may
    // allocate.
    const long before = allocations;
    for (int c = 0; c < 1000; ++c) {
      double value = 0.0;
      if (formula.Evaluate(c * 100.0, value) == kFormulaOk) sum += value;
    }
    EXPECT_EQ(allocations - before, 0) << text;
    // This fails only if the summed values came out NaN.
    EXPECT_TRUE(sum == sum);
  }
}

}  // namespace
