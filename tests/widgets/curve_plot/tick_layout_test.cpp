#include "widgets/curve/tick_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qlx::PlotRect;
using qlx::TickLabelCell;

std::vector<int> Indices(const std::vector<TickLabelCell>& cells) {
  std::vector<int> out;
  for (const TickLabelCell& c : cells) out.push_back(c.index);
  return out;
}

TEST(TickLayout, MarginsGrowOnlyWhereTheLabelsNeedItAndKeepHalfThePlot) {
  const struct {
    int written, label, client, left;
  } lefts[] = {{50, 45, 400, 50}, {50, 51, 400, 56}, {50, 300, 400, 200}, {50, 60, 80, 50}};
  for (const auto& c : lefts)
    EXPECT_EQ(qlx::LeftMarginForTickLabels(c.written, c.label, c.client), c.left)
        << c.label << " in " << c.client;
  const struct {
    int written, height, client, bottom;
  } bottoms[] = {{20, 11, 200, 20}, {20, 13, 200, 20}, {20, 15, 200, 23}, {20, 15, 30, 20}};
  for (const auto& c : bottoms)
    EXPECT_EQ(qlx::BottomMarginForTickLabels(c.written, c.height, c.client), c.bottom) << c.height;
}

TEST(TickLayout, XLabelsKeepTheWrittenPlacesAndMoveInwardAtTheEnds) {
  // A plot 346 pixels wide with labels 33 pixels wide: only the even ones, centred under their
  // grid lines; the last would stick out past the client's right edge and ends just inside it.
  const PlotRect plot{49, 4, 395, 180};
  const auto cells = qlx::PlaceXTickLabels(std::vector<int>(11, 33), 11, plot, 400, 200);
  ASSERT_EQ(Indices(cells), (std::vector<int>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(cells[0], (TickLabelCell{0, 49 - 16, 186, 33, 11}));
  EXPECT_EQ(cells[2], (TickLabelCell{4, 49 + 346 * 4 / 10 - 16, 186, 33, 11}));
  EXPECT_EQ(cells[5], (TickLabelCell{10, 400 - 2 - 33, 186, 33, 11}));
  // Narrow labels: all eleven.
  EXPECT_EQ(qlx::PlaceXTickLabels(std::vector<int>(11, 20), 11, plot, 400, 200).size(), 11u);
}

TEST(TickLayout, CrowdedLabelsThinOutUntilTheyKeepApart) {
  const struct {
    int plotWidth;
    std::vector<int> drawn;
  } cases[] = {
      {300, {0, 2, 4, 6, 8, 10}},  // 11 * 40 does not fit, every second does
      {170, {0, 5, 10}},
      {80, {0, 10}},
      {30, {0}},
  };
  for (const auto& c : cases) {
    const PlotRect plot{50, 4, 50 + c.plotWidth, 100};
    const auto cells =
        qlx::PlaceXTickLabels(std::vector<int>(11, 40), 11, plot, 50 + c.plotWidth + 5, 120);
    EXPECT_EQ(Indices(cells), c.drawn) << c.plotWidth;
  }
  // A narrow odd label passes the written rule beside wide even ones it would meet.
  std::vector<int> widths(11, 60);
  widths[1] = 20;
  const auto cells = qlx::PlaceXTickLabels(widths, 11, PlotRect{50, 4, 350, 100}, 400, 120);
  EXPECT_EQ(Indices(cells), (std::vector<int>{0, 5, 10}));
}

TEST(TickLayout, YLabelsThatCannotLieWholeAreLeftOut) {
  // Plot left at 30: a label up to 26 pixels wide fits between the 2-pixel gaps at the edge
  // and before the frame.
  std::vector<int> widths(11, 20);
  widths[3] = 27;
  const PlotRect plot{30, 4, 300, 180};
  const auto cells = qlx::PlaceYTickLabels(widths, 11, plot, 200);
  ASSERT_EQ(cells.size(), 10u);
  for (const TickLabelCell& c : cells) {
    EXPECT_NE(c.index, 3);
    EXPECT_EQ(c.x + c.width, 28);
  }
  EXPECT_EQ(cells.front().y, 180 - 5);  // centred on the bottom line
  EXPECT_EQ(cells.back().y, 0);         // the top one moved down into the client area
  // Short plots: fewer labels, still apart.
  EXPECT_EQ(
      Indices(qlx::PlaceYTickLabels(std::vector<int>(11, 20), 11, PlotRect{30, 4, 300, 40}, 60)),
      (std::vector<int>{0, 5, 10}));
  EXPECT_TRUE(qlx::PlaceYTickLabels(std::vector<int>(11, 20), 11, plot, 10).empty());
}

}  // namespace
