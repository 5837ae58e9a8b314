#include "widgets/curve/curve_ticks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CurveTicks, XLabelsAreCutToOneDecimal) {
  const auto texts = qlx::XTickTexts(0.0f, 19.9f);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[0], "0.0");
  EXPECT_EQ(texts[1], "1.9");  // 1.99 is cut, not rounded
  EXPECT_EQ(texts[10], "19.9");
  const auto negative = qlx::XTickTexts(-0.5f, 0.0f);
  EXPECT_EQ(negative[0], "-0.5");
  EXPECT_EQ(negative[9], "0.0");  // -0.05 cut toward zero, without a minus sign
}

TEST(CurveTicks, YLabelsGetOneHalfBeforeTheCut) {
  const auto texts = qlx::YTickTexts(0.0f, 19.96f);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[1], "2.00");  // 1.996
  EXPECT_EQ(texts[10], "19.96");
  const auto negative = qlx::YTickTexts(-12.54f, 0.0f);
  EXPECT_EQ(negative[0], "-12.53");                  // -1254 + 0.5 cuts toward zero
  const auto large = qlx::YTickTexts(0.0f, 3.0e7f);  // beyond the int range once scaled
  EXPECT_EQ(large[10], "30000000.00");
}

TEST(CurveTicks, NoLabelsWithoutASpan) {
  EXPECT_TRUE(qlx::XTickTexts(2.0f, 2.0f).empty());
  EXPECT_TRUE(qlx::YTickTexts(5.0f, 5.0000005f).empty());
  EXPECT_EQ(qlx::YTickTexts(-0.1f, 0.1f).size(), 11u);
}

TEST(CurveTicks, OnlyEvenLabelsWhenElevenDoNotFit) {
  // A plot 346 pixels wide with labels 33 pixels wide: 11 * 33 = 363 does not fit.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(qlx::TickLabelShown(i, 33, 346), i % 2 == 0) << i;
  for (int i = 0; i <= 10; ++i) EXPECT_TRUE(qlx::TickLabelShown(i, 31, 346)) << i;
}

TEST(CurveTicks, ReadoutAndTooltipTexts) {
  EXPECT_EQ(qlx::SampleTipText("pos", 3, 12.5f, 40.0f), "pos[3]: 12.5,40.0");
  // The largest floats print in full, with nothing cut off.
  const std::string huge = qlx::SampleTipText("acc", -2147483647 - 1, -3.4e38f, 3.4e38f);
  EXPECT_EQ(huge.substr(0, 17), "acc[-2147483648]:");
  EXPECT_EQ(huge.substr(huge.size() - 2), ".0");
  EXPECT_EQ(huge.size(), std::string("acc[-2147483648]: ").size() + 42 + 1 + 41);
  EXPECT_EQ(qlx::CursorReadoutText(1.99f, -2.56f), "1.9, -2.5");
}

}  // namespace
