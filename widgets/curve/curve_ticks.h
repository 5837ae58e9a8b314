// Tick label texts of the curve plot and which of them fit. No window code: the widget measures
// the texts, these rules decide what they say and which are drawn.
#pragma once

#include <string>
#include <vector>

namespace qlx {

// Eleven X labels from min to max in tenths of the span, each cut toward zero to one decimal
// ("1.99" reads 1.9); none when the span is too small to step.
std::vector<std::string> XTickTexts(float min, float max);

// Eleven Y labels, each rounded to two decimals by adding one half before the cut
// (1.996 reads 2.00); none when the span is too small to step.
std::vector<std::string> YTickTexts(float min, float max);

// Label i (0..10) is drawn when eleven labels of its extent fit the available length, and
// otherwise only when i is even.
bool TickLabelShown(int i, int extent, int available);

// Cursor readout: both values cut toward zero to one decimal, "x, y".
std::string CursorReadoutText(float x, float y);

// Sample tooltip: "name[index]: x,y" with one decimal each.
std::string SampleTipText(const std::string& name, int index, float x, float y);

}  // namespace qlx
