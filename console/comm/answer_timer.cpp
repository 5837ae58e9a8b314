/*
 * Keeps the last 32 answer times in a ring and derives two figures from it: a read time-out scaled
 * from the quicker quartile once four answers are in, and the median as the typical exchange time.
 */
#include "console/comm/answer_timer.h"

#include <algorithm>
#include <vector>

namespace qlx {

void AnswerTimer::Note(Duration answerTime) {
  // count_ keeps growing past kKept, so the slot wraps, the oldest answer is overwritten, and
  // Samples stays at 32.
  recent_[count_ % kKept] = answerTime;
  ++count_;
}

AnswerTimer::Duration AnswerTimer::ReadTimeout(const AnswerWaitLimits& limits) const {
  const std::size_t kept = Samples();
  if (kept < kEnough) {
    // A slow line shows itself at its first answers: wait for it from then on.
    Duration longest{};
    for (std::size_t i = 0; i < kept; ++i) longest = std::max(longest, recent_[i]);
    // For example, first answers of 40 ms against an initial 60 ms give max(60, 80) = 80 ms,
    // capped at most.
    return std::min<Duration>(std::max<Duration>(limits.initial, 2 * longest), limits.most);
  }
  std::vector<Duration> sorted(recent_.begin(), recent_.begin() + static_cast<long>(kept));
  // Only the element at kept/4 is put in place, not the whole order: with 32 samples, the eighth
  // quickest.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(kept / 4), sorted.end());
  const Duration quick = sorted[kept / 4];
  return std::clamp<Duration>(4 * quick, limits.least, limits.most);
}

std::optional<AnswerTimer::Duration> AnswerTimer::Typical() const {
  const std::size_t kept = Samples();
  if (kept == 0) return std::nullopt;
  std::vector<Duration> sorted(recent_.begin(), recent_.begin() + static_cast<long>(kept));
  // With an even count, kept/2 picks the upper of the two middle values: for 4 samples, the third
  // quickest.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(kept / 2), sorted.end());
  return sorted[kept / 2];
}

}  // namespace qlx
