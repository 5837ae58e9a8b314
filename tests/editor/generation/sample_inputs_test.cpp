/*
 * Checks how the typed sample count and period texts become numbers. The count keeps only a whole
 * number from 1 up to the int maximum, with optional sign and surrounding spaces, and falls back
 * to 1000 for anything else. The period reads a leading decimal number and falls back to 0 when
 * there is none.
 */
#include "editor/generation/sample_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qlx {
namespace {

TEST(SampleInputs, CountText) {
  const struct {
    const char* text;
    int count;
  } cases[] = {
      {"100", 100},    {"3", 3},      {" 12 ", 12},          {"+7", 7},
      {"0", 1000},     {"-5", 1000},  {"abc", 1000},         {"", 1000},
      {"12abc", 1000}, {"1.5", 1000}, {"99999999999", 1000}, {"2147483647", 2147483647},
      {"+-5", 1000},   {"-0", 1000},
  };
  // "-0" and "+-5" fall back like "0": a sign must be followed directly by digits, and the value
  // must be positive. "99999999999" is beyond int and falls back too.
  for (const auto& c : cases)
    EXPECT_EQ(SampleCountFromText(c.text), c.count) << '"' << c.text << '"';
}

// The period stops at the first character that cannot continue a number. "5e" and "5e+" keep 5,
// "12,5" keeps 12. Exponents beyond double give ±infinity or 0, while "inf" and "0x10" give 0.
TEST(SampleInputs, PeriodText) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    double period;
  } cases[] = {
      {"100", 100},
      {"abc", 0},
      {"", 0},
      {"  2.5ms", 2.5},
      {"-100", -100},
      {"+4", 4},
      {"1e3", 1000},
      {"5e", 5},
      {"5e+", 5},
      {".5", 0.5},
      {"7.", 7},
      {".", 0},
      {"-", 0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0},
      {"0.0000000000000000000000001e-300", 0},
      {"inf", 0},
      {"0x10", 0},
      {"12,5", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodFromText(c.text), c.period) << '"' << c.text << '"';
}

}  // namespace
}  // namespace qlx
