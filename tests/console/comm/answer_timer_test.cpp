// What one exchange takes on the line, as the link learns it from its answers.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/comm/answer_timer.h"

namespace qlx {
namespace {

using std::chrono::microseconds;

TEST(AnswerTimer, TheTypicalExchangeIsTheMedianOfTheRecentAnswers) {
  const struct {
    const char* what;
    std::vector<int> answersUs;
    std::optional<int> typicalUs;
  } cases[] = {
      {"no answer yet", {}, std::nullopt},
      {"one answer", {1700}, 1700},
      // A late answer now and then does not make the line look slower.
      {"a late one among quick ones", {1700, 1690, 250000, 1710, 1700}, 1700},
      // Only the last 32 answers count: a line that became slower shows as slower.
      {"a slower line since",
       [] {
         std::vector<int> answers(40, 1700);
         answers.insert(answers.end(), 32, 17000);
         return answers;
       }(),
       17000},
  };
  for (const auto& c : cases) {
    AnswerTimer timer;
    for (const int us : c.answersUs) timer.Note(microseconds(us));
    const auto typical = timer.Typical();
    ASSERT_EQ(typical.has_value(), c.typicalUs.has_value()) << c.what;
    if (typical) {
      EXPECT_EQ(*typical, microseconds(*c.typicalUs)) << c.what;
    }
  }
}

TEST(AnswerTimer, AReopenedLineIsLearnedAfresh) {
  AnswerTimer timer;
  timer.Note(microseconds(17000));
  timer.Reset();
  EXPECT_FALSE(timer.Typical());
}

}  // namespace
}  // namespace qlx
