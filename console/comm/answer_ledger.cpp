#include "console/comm/answer_ledger.h"

#include <algorithm>

namespace qlx {

namespace {

constexpr std::uint8_t kAnyStation = 255;
constexpr std::uint8_t kReadPairCode = 0x95;
// Counted-out requests are remembered this long, to tell a stray from a foreign frame.
constexpr auto kMemory = std::chrono::seconds(10);
// A request nothing has answered after this long, while nothing came after it either, belongs
// to a line that was silent; it is counted out like the rest.
constexpr auto kLongestAwait = std::chrono::seconds(2);
// How long a counted-out request may shadow answers before the line has shown how late it
// answers: later than this, a first late answer goes unnoticed.
constexpr auto kShadow = std::chrono::seconds(2);
// A stray is given to the oldest request that could have sent it, which may be older than its
// own: so the horizon learned can be long, and waits on it are bounded here.
constexpr auto kLongestHorizon = std::chrono::seconds(6);
constexpr std::size_t kMostEntries = 4096;

bool StationsMeet(std::uint8_t a, std::uint8_t b) {
  return a == b || a == kAnyStation || b == kAnyStation;
}

}  // namespace

AnswerLedger::AnswerLedger(LinkClock::duration firstHorizon) : firstHorizon_(firstHorizon) {}

std::uint64_t AnswerLedger::Sent(const LedgerRequest& request, LinkClock::time_point at) {
  Expire(at);
  if (entries_.size() >= kMostEntries) {
    const auto counted = std::find_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.state == State::CountedOut; });
    entries_.erase(counted != entries_.end() ? counted : entries_.begin());
  }
  entries_.push_back(Entry{next_, request, at, State::Awaited});
  return next_++;
}

void AnswerLedger::Withdraw(std::uint64_t number) {
  const auto entry = Find(number);
  if (entry != entries_.end()) entries_.erase(entry);
}

bool AnswerLedger::Explains(const Entry& entry, const AnswerFrame& frame) {
  if (!SameClass(entry, frame)) return false;
  const LedgerRequest& r = entry.request;
  if (r.echo) return frame.word1 == r.word1 && frame.word2 == r.word2;
  return !r.check.accepts || r.check.accepts(frame.word1, frame.word2);
}

bool AnswerLedger::SameClass(const Entry& entry, const AnswerFrame& frame) {
  const LedgerRequest& r = entry.request;
  return r.code == frame.code && (r.address == kAnyStation || r.address == frame.address);
}

bool AnswerLedger::SameQuestion(const LedgerRequest& a, const LedgerRequest& b) {
  if (a.address != b.address || a.code != b.code || a.word1 != b.word1 || a.word2 != b.word2) {
    return false;
  }
  if (a.check.id != b.check.id) return false;
  // Two checks without an id may accept different answers.
  return a.check.id != 0 || (!a.check.accepts && !b.check.accepts);
}

bool AnswerLedger::Shadowed(const Entry& taker, const AnswerFrame& frame,
                            LinkClock::time_point now) const {
  const LinkClock::duration window = std::max<LinkClock::duration>(kShadow, learnedHorizon_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.state == State::CountedOut && now - e.sentAt < window && Explains(e, frame) &&
           !SameQuestion(e.request, taker.request);
  });
}

bool AnswerLedger::Hot(const Entry& entry, LinkClock::time_point now) const {
  if (entry.state != State::CountedOut) return false;
  const LinkClock::duration age = now - entry.sentAt;
  if (reorderSeen_) return age < LateAnswerHorizon();
  // Before the line has shown a late answer, only reads whose values nobody can check are
  // guarded: a command's answer says nothing, and checked reads guard themselves.
  const LedgerRequest& r = entry.request;
  return r.code == kReadPairCode && !r.check.accepts && age < firstHorizon_;
}

LinkClock::duration AnswerLedger::LateAnswerHorizon() const {
  if (!reorderSeen_) return LinkClock::duration::zero();
  return std::max(learnedHorizon_, firstHorizon_);
}

void AnswerLedger::CountOutBefore(std::uint64_t number) {
  for (Entry& entry : entries_) {
    if (entry.number >= number) break;
    entry.state = State::CountedOut;
  }
}

void AnswerLedger::Expire(LinkClock::time_point now) {
  const LinkClock::duration keep =
      std::max<LinkClock::duration>(std::max(learnedHorizon_, firstHorizon_), kMemory);
  const LinkClock::duration await =
      std::max<LinkClock::duration>(kLongestAwait, 2 * learnedHorizon_);
  for (Entry& entry : entries_) {
    if (entry.state != State::CountedOut && now - entry.sentAt > await) {
      entry.state = State::CountedOut;
    }
  }
  std::erase_if(entries_, [&](const Entry& e) {
    return e.state == State::CountedOut && now - e.sentAt > keep;
  });
}

void AnswerLedger::Learn(LinkClock::duration lateness) {
  reorderSeen_ = true;
  learnedHorizon_ =
      std::min<LinkClock::duration>(std::max(learnedHorizon_, 2 * lateness), kLongestHorizon);
}

std::deque<AnswerLedger::Entry>::iterator AnswerLedger::Find(std::uint64_t number) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [number](const Entry& e) { return e.number == number; });
}

LedgerVerdict AnswerLedger::Take(const AnswerFrame& frame, std::uint64_t awaited,
                                 LinkClock::time_point now) {
  Expire(now);
  auto live = [](const Entry& e) { return e.state != State::CountedOut; };

  // A counted-out request of another question that could have given this answer makes it
  // doubtful for `question`; that request is then taken as answered, one answer for one request.
  auto suspectFor = [&](const LedgerRequest& question) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return Hot(e, now) && Explains(e, frame) && !SameQuestion(e.request, question);
    });
  };

  const auto first = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return live(e) && Explains(e, frame); });
  if (first != entries_.end()) {
    const std::uint64_t number = first->number;
    const LinkClock::duration answerTime = now - first->sentAt;
    if (number == awaited) {
      const auto suspect = suspectFor(first->request);
      if (suspect != entries_.end()) {
        entries_.erase(suspect);
        return {Attribution::Doubtful, std::nullopt};
      }
      const bool shadowed = Shadowed(*first, frame, now);
      entries_.erase(first);
      CountOutBefore(number);
      return {Attribution::Own, answerTime, shadowed};
    }
    const LedgerRequest taker = first->request;
    entries_.erase(first);
    CountOutBefore(number);
    const auto mine = Find(awaited);
    if (mine != entries_.end() && mine->state == State::Awaited &&
        SameQuestion(taker, mine->request) && Explains(*mine, frame)) {
      const auto suspect = suspectFor(mine->request);
      if (suspect != entries_.end()) {
        entries_.erase(suspect);
        return {Attribution::Doubtful, answerTime};
      }
      mine->state = State::Owed;
      return {Attribution::Equivalent, answerTime, Shadowed(*mine, frame, now)};
    }
    return {Attribution::Earlier, answerTime};
  }

  // Nothing unsettled could give it: it is the late answer of the oldest counted-out request
  // that could have given it, and that request's age is how late the line answers. Taking the
  // newest instead would learn too short a horizon on a line asked the same thing often, and a
  // late answer would then pass for a fresh one.
  auto stray = [&](auto matches) -> std::optional<LedgerVerdict> {
    const auto oldest = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.state == State::CountedOut && matches(e);
    });
    if (oldest == entries_.end()) return std::nullopt;
    Learn(now - oldest->sentAt);
    entries_.erase(oldest);
    return LedgerVerdict{Attribution::Stray, std::nullopt};
  };
  if (auto verdict = stray([&](const Entry& e) { return Explains(e, frame); })) return *verdict;

  // An answer of the right station and code that no request can take: a wrong echo, or a value
  // a read ruled out. By its place in the line it is the oldest unsettled one's.
  const auto loose = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return live(e) && SameClass(e, frame); });
  if (loose != entries_.end()) {
    const std::uint64_t number = loose->number;
    const LedgerRequest taker = loose->request;
    entries_.erase(loose);
    CountOutBefore(number);
    // An earlier request that asked the same got an answer this one could not take either.
    const auto mine = Find(awaited);
    const bool same = mine != entries_.end() && SameQuestion(taker, mine->request);
    return {number == awaited || same ? Attribution::Unexpected : Attribution::Earlier,
            std::nullopt};
  }
  if (auto verdict = stray([&](const Entry& e) { return SameClass(e, frame); })) return *verdict;
  return {Attribution::Foreign, std::nullopt};
}

bool AnswerLedger::NeedsStep(const LedgerRequest& request, LinkClock::time_point now) {
  Expire(now);
  // A different write's echo is never taken for this one's, and the same write's is as good.
  if (request.echo) return false;
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.state != State::CountedOut && e.request.code == request.code &&
           StationsMeet(e.request.address, request.address) && !SameQuestion(e.request, request);
  });
}

bool AnswerLedger::HasSuspect(std::uint8_t address, std::uint8_t code, LinkClock::time_point now) {
  Expire(now);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return Hot(e, now) && e.request.code == code && StationsMeet(e.request.address, address);
  });
}

bool AnswerLedger::HasUnsettled(std::uint8_t address, std::uint8_t code,
                                LinkClock::time_point now) {
  Expire(now);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return (e.state != State::CountedOut || Hot(e, now)) && e.request.code == code &&
           StationsMeet(e.request.address, address);
  });
}

void AnswerLedger::Clear() { entries_.clear(); }

std::size_t AnswerLedger::Unsettled() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(),
                    [](const Entry& e) { return e.state != State::CountedOut; }));
}

}  // namespace qlx
