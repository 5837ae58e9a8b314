// Where the plot's tick labels go. No window code: the widget measures the texts, these rules
// give the margins the labels need and place them so that each lies whole inside the client
// area and none covers another.
#pragma once

#include <vector>

#include "widgets/curve/curve_model.h"

namespace qlx {

// A label's text cell in client pixels (top-left corner and size) and its grid line, 0..10.
struct TickLabelCell {
  int index = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TickLabelCell&, const TickLabelCell&) = default;
};

// The plot's left edge lies at margin - 1 in client pixels; a Y label ends 2 pixels before it
// and starts at least 2 pixels from the client's left edge. The written margin stays when the
// widest label fits it; otherwise the margin grows to fit, but never beyond half the client width,
// so the plot keeps its room.
int LeftMarginForTickLabels(int written, int widestLabel, int clientWidth);

// The plot's bottom edge lies at clientHeight - margin and an X label starts half its height
// (rounded up) below it. The written margin stays when the labels fit under it; otherwise it grows
// to fit, but never beyond half the client height.
int BottomMarginForTickLabels(int written, int labelHeight, int clientHeight);

// X labels, one width per label (index = grid line): each centred under its grid line and
// moved inward where it would come closer than 2 pixels to the client's left or right edge
// (so the last one ends just inside the right edge).
// Y labels: each right-aligned 2 pixels left of the plot, centred on its grid line and moved
// inward at the top and bottom. A label that cannot lie whole in the client area is left out.
// Of the rest, the written choice is drawn (every label when eleven of its extent fit along the
// plot, otherwise the even ones) when no two of them meet; otherwise the first of these that
// keeps them apart: the even ones; 0, 5 and 10; 0 and 10; 0 alone. X labels keep 2 pixels
// between them, Y labels may touch.
std::vector<TickLabelCell> PlaceXTickLabels(const std::vector<int>& widths, int height,
                                            const PlotRect& plot, int clientWidth,
                                            int clientHeight);
std::vector<TickLabelCell> PlaceYTickLabels(const std::vector<int>& widths, int height,
                                            const PlotRect& plot, int clientHeight);

}  // namespace qlx
