// Which request an answer belongs to. Answers carry a station, a code and two words, never the
// request they answer, and a drive may answer late: so the link keeps a ledger of what it sent
// and has not settled, and reads every answer against it.
//
// The line is taken to keep order (a drive answers its requests one after another): an answer is
// given to the oldest unsettled request that could have it, and an answer of a request counts
// out every request sent before it, whose answers can no longer come. A line that delivers an
// answer after that (a stray) does not keep order; from then on a counted-out request's answer
// is expected for as long as the line has shown answers to be late (the horizon), and an answer
// it could have given is doubtful for any other request. Before that, such an answer is only
// marked as shadowed, for the caller to confirm by asking again; and reads whose values are not
// known beforehand may be guarded as doubtful from the start, for a configured first horizon.
//
// What a request can take is narrowed by what it asks: an echo code's answer repeats the request
// words, and a read may say which values it can be (the queue's tail, which only the host's
// writes move, is such a value). Requests that ask the same thing with the same expectation are
// one question: any of their answers answers all of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace qlx {

using LinkClock = std::chrono::steady_clock;

// What a request takes for its answer beyond its station and code.
struct AnswerCheck {
  std::function<bool(std::uint16_t, std::uint16_t)> accepts;  // empty: any words
  // Requests of one station, code and words with the same non-zero id expect the same answers.
  std::uint64_t id = 0;
};

struct AnswerFrame {
  std::uint8_t address = 0;
  std::uint8_t code = 0;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
};

struct LedgerRequest {
  std::uint8_t address = 0;  // 255: any station answers
  std::uint8_t code = 0;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  bool echo = false;  // the answer repeats both request words
  AnswerCheck check;
};

enum class Attribution {
  Own,         // the answer of the request awaited, and could be no other's
  Equivalent,  // the answer of an earlier request asking the same thing: it answers this one too
  Earlier,     // the answer of an earlier request: this one still waits
  Doubtful,    // this one's, or the late answer of a request the line counted out
  Unexpected,  // this one's by its place in the line, but not an answer it can take
  Stray,       // of a request the line had counted out: the line does not keep order
  Foreign,     // of nothing on record
};

struct LedgerVerdict {
  Attribution kind = Attribution::Foreign;
  // From sending to this answer, for the request it was given to (Own, Equivalent, Earlier).
  std::optional<LinkClock::duration> answerTime;
  // Own or Equivalent, but a request of another question that the line counted out a while ago
  // could have given it too: a read whose values nobody can check should be read again.
  bool shadowed = false;
};

class AnswerLedger {
 public:
  // `firstHorizon`: how long a read of unknown values may still be answered after the line
  // counted it out, before the line has shown how late its answers come.
  explicit AnswerLedger(LinkClock::duration firstHorizon = LinkClock::duration::zero());

  void SetFirstHorizon(LinkClock::duration horizon) { firstHorizon_ = horizon; }

  // A request went out at `at`; returns its number (never 0).
  std::uint64_t Sent(const LedgerRequest& request, LinkClock::time_point at);

  // The request did not leave after all (its send failed).
  void Withdraw(std::uint64_t number);

  // An answer came at `now` while request `awaited` (0: none) waits for its own.
  LedgerVerdict Take(const AnswerFrame& frame, std::uint64_t awaited, LinkClock::time_point now);

  // True when an unsettled earlier request could take the answer `request` would get, so the
  // line must be brought into step before it goes out.
  bool NeedsStep(const LedgerRequest& request, LinkClock::time_point now);
  // True while a counted-out request of this station and code may still be answered.
  bool HasSuspect(std::uint8_t address, std::uint8_t code, LinkClock::time_point now);
  // True while any request of this station and code is on record, settled or not.
  bool HasUnsettled(std::uint8_t address, std::uint8_t code, LinkClock::time_point now);

  // Everything on record is forgotten: the port was opened again, or the frame check changed.
  void Clear();

  bool ReorderSeen() const { return reorderSeen_; }
  // How long after it went out a request the line counted out may still be answered: zero on
  // a line that has kept order so far.
  LinkClock::duration LateAnswerHorizon() const;
  // How late the line has shown answers to come, doubled (0 before any stray).
  LinkClock::duration LearnedHorizon() const { return learnedHorizon_; }
  std::size_t Unsettled() const;

 private:
  enum class State { Awaited, Owed, CountedOut };
  struct Entry {
    std::uint64_t number = 0;
    LedgerRequest request;
    LinkClock::time_point sentAt{};
    State state = State::Awaited;
  };

  static bool Explains(const Entry& entry, const AnswerFrame& frame);
  static bool SameClass(const Entry& entry, const AnswerFrame& frame);
  static bool SameQuestion(const LedgerRequest& a, const LedgerRequest& b);
  bool Hot(const Entry& entry, LinkClock::time_point now) const;
  bool Shadowed(const Entry& taker, const AnswerFrame& frame, LinkClock::time_point now) const;
  void CountOutBefore(std::uint64_t number);
  void Expire(LinkClock::time_point now);
  void Learn(LinkClock::duration lateness);
  std::deque<Entry>::iterator Find(std::uint64_t number);

  std::deque<Entry> entries_;  // in the order sent
  std::uint64_t next_ = 1;
  LinkClock::duration firstHorizon_;
  LinkClock::duration learnedHorizon_{0};
  bool reorderSeen_ = false;
};

}  // namespace qlx
