#include "widgets/curve/curve_ticks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace qlx {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The float step the labels advance by, or 0 when it is too small to show.
float TickStep(float min, float max) {
  const float step = (max - min) / 10.0f;
  return std::fabs(step) <= FLT_EPSILON ? 0.0f : step;
}

// Cuts toward zero; kept in floating point so values beyond the int range still read right.
// Adding 0 turns a negative zero into zero, as a whole-number cut would.
double TruncTowardZero(float v) { return std::trunc(static_cast<double>(v)) + 0.0; }

}  // namespace

std::vector<std::string> XTickTexts(float min, float max) {
  std::vector<std::string> texts;
  const float step = TickStep(min, max);
  if (step == 0.0f) return texts;
  for (int i = 0; i <= 10; ++i) {
    const float value = min + static_cast<float>(i) * step;
    texts.push_back(Format("%.1f", TruncTowardZero(value * 10.0f) / 10.0));
  }
  return texts;
}

std::vector<std::string> YTickTexts(float min, float max) {
  std::vector<std::string> texts;
  const float step = TickStep(min, max);
  if (step == 0.0f) return texts;
  for (int i = 0; i <= 10; ++i) {
    const float value = min + static_cast<float>(i) * step;
    texts.push_back(Format("%.2f", TruncTowardZero(value * 100.0f + 0.5f) / 100.0));
  }
  return texts;
}

bool TickLabelShown(int i, int extent, int available) {
  return 11 * extent <= available || i % 2 == 0;
}

std::string CursorReadoutText(float x, float y) {
  char text[128];
  std::snprintf(text, sizeof text, "%.1f, %.1f", TruncTowardZero(x * 10.0f) / 10.0,
                TruncTowardZero(y * 10.0f) / 10.0);
  return text;
}

std::string SampleTipText(const std::string& name, int index, float x, float y) {
  // Room for the largest index and two of the largest floats (42 characters each in "%.1f").
  char text[128];
  std::snprintf(text, sizeof text, "[%d]: %.1f,%.1f", index, static_cast<double>(x),
                static_cast<double>(y));
  return name + text;
}

}  // namespace qlx
