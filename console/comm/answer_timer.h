// How long the link waits for an answer beyond its written wait: learned from the answers the
// line gives. A lost answer then costs about one such wait, and a drive that answers slowly,
// always (a busy firmware, a network serial server), gets waited for as long as it needs.
//
// The wait is four times the quicker quartile of the recent answer times: a share of late
// answers (a line that delays some) does not stretch it, since a late answer is harmless to
// the link (see AnswerLedger). Until a few answers are in, the configured read time-out holds.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace qlx {

struct AnswerWaitLimits {
  std::chrono::milliseconds initial{60};  // before enough answers are in
  std::chrono::milliseconds least{10};
  std::chrono::milliseconds most{3000};
};

class AnswerTimer {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // From sending a request to its answer.
  void Note(Duration answerTime);
  Duration ReadTimeout(const AnswerWaitLimits& limits) const;
  // The median of the recent answer times: what one exchange takes on this line, request and
  // answer on the wire, the drive's turnaround and the host's reading. Nothing before an answer.
  std::optional<Duration> Typical() const;
  void Reset() { count_ = 0; }
  std::size_t Samples() const { return count_ < kKept ? count_ : kKept; }

 private:
  static constexpr std::size_t kKept = 32;
  static constexpr std::size_t kEnough = 4;
  std::array<Duration, kKept> recent_{};
  std::size_t count_ = 0;  // answers noted, also beyond kKept
};

}  // namespace qlx
