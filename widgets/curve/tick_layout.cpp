/*
 * Turns text sizes measured by the widget into margins and label cells for the plot's tick labels.
 * Each Place function builds one candidate cell per label that fits whole in the client area,
 * along with the TickLabelShown verdict. It hands them to Choose, which tries sparser and sparser
 * rules until no two chosen cells meet along the axis.
 */
#include "widgets/curve/tick_layout.h"

#include <algorithm>
#include <array>

#include "widgets/curve/curve_ticks.h"

namespace qlx {

namespace {

// Space a Y label keeps from the plot frame, X labels from each other, and every label from
// the widget's left and right edges (a minus sign right at the border is easily missed).
constexpr int kFrameGap = 2;
constexpr int kXLabelGap = 2;
constexpr int kEdgeGap = 2;

struct Candidate {
  TickLabelCell cell;
  bool written = false;  // drawn by the written rule
};

// True when the intervals [start, start + length) are at least gap pixels apart in either order;
// e.g. A at 0 width 10, B at 12, gap 2: 12 >= 12, so apart.
bool Apart(int startA, int lengthA, int startB, int lengthB, int gap) {
  return startB >= startA + lengthA + gap || startA >= startB + lengthB + gap;
}

// The densest choice whose labels keep apart along the axis.
std::vector<TickLabelCell> Choose(const std::vector<Candidate>& candidates, bool alongX) {
  using Rule = bool (*)(const Candidate&);
  // Ordered densest to sparsest; the last rule keeps at most one cell, which always passes the
  // pairwise check.
  const std::array<Rule, 5> rules = {
      [](const Candidate& c) { return c.written; },
      [](const Candidate& c) { return c.cell.index % 2 == 0; },
      [](const Candidate& c) { return c.cell.index % 5 == 0; },
      [](const Candidate& c) { return c.cell.index % 10 == 0; },
      [](const Candidate& c) { return c.cell.index == 0; },
  };
  for (const Rule rule : rules) {
    std::vector<TickLabelCell> chosen;
    for (const Candidate& c : candidates)
      if (rule(c)) chosen.push_back(c.cell);
    bool apart = true;
    // Stops at the first pair that meets; Y cells use gap 0, so touching cells still count as
    // apart.
    for (std::size_t a = 0; a < chosen.size() && apart; ++a)
      for (std::size_t b = a + 1; b < chosen.size() && apart; ++b) {
        const TickLabelCell& p = chosen[a];
        const TickLabelCell& q = chosen[b];
        apart = alongX ? Apart(p.x, p.width, q.x, q.width, kXLabelGap)
                       : Apart(p.y, p.height, q.y, q.height, 0);
      }
    if (apart) return chosen;
  }
  return {};
}

}  // namespace

int LeftMarginForTickLabels(int written, int widestLabel, int clientWidth) {
  // Edge gap, label, frame gap, plus one because the plot's left edge lies at margin - 1; a
  // 30-pixel label needs 2 + 30 + 2 + 1 = 35.
  const int needed = kEdgeGap + widestLabel + kFrameGap + 1;
  return std::max(written, std::min(needed, clientWidth / 2));
}

int BottomMarginForTickLabels(int written, int labelHeight, int clientHeight) {
  // Height minus its rounded-down half is the half rounded up; for height 15 that gives 8 + 15 =
  // 23.
  const int needed = labelHeight - labelHeight / 2 + labelHeight;
  return std::max(written, std::min(needed, clientHeight / 2));
}

std::vector<TickLabelCell> PlaceXTickLabels(const std::vector<int>& widths, int height,
                                            const PlotRect& plot, int clientWidth,
                                            int clientHeight) {
  const int span = plot.right - plot.left;
  // Half the height rounded up: the row then starts where the lowest Y label's cell ends.
  const int y = std::min(plot.bottom + height - height / 2, clientHeight - height);
  std::vector<Candidate> candidates;
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
    const int cx = widths[static_cast<std::size_t>(i)];
    // Guarantees the clamp below has lower bound <= upper bound; a negative y means the row cannot
    // fit vertically at all.
    if (cx > clientWidth - 2 * kEdgeGap || y < 0) continue;
    // Grid line i lies i tenths along the span; e.g. left 40, span 200, i 3, width 20: 40 + 60 -
    // 10 = 90, then clamped into [2, clientWidth - 22].
    const int x =
        std::clamp(plot.left + span * i / 10 - cx / 2, kEdgeGap, clientWidth - kEdgeGap - cx);
    candidates.push_back({{i, x, y, cx, height}, TickLabelShown(i, cx, span)});
  }
  return Choose(candidates, true);
}

std::vector<TickLabelCell> PlaceYTickLabels(const std::vector<int>& widths, int height,
                                            const PlotRect& plot, int clientHeight) {
  const int span = plot.bottom - plot.top;
  std::vector<Candidate> candidates;
  // A label taller than the client would give the clamp below an empty range, so nothing is
  // placed.
  if (height > clientHeight) return {};
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
    const int cx = widths[static_cast<std::size_t>(i)];
    const int x = plot.left - cx - kFrameGap;
    if (x < kEdgeGap) continue;
    const int y = std::clamp(plot.bottom - span * i / 10 - height / 2, 0, clientHeight - height);
    candidates.push_back({{i, x, y, cx, height}, TickLabelShown(i, height, span)});
  }
  return Choose(candidates, false);
}

}  // namespace qlx
