// The console's link to the drives on one serial line: the state every operation shares (the
// station single-drive windows talk to, the frame check, the queue write mode, connection and
// enable state) and the one exchange routine, Transact, with the operations built on it.
//
// An exchange is driven by the answer: the request goes out, and the answer is awaited until
// the written wait plus a read time-out learned from the line (AnswerTimer) has passed, taken
// as soon as it is in. Which request an answer belongs to is decided by the AnswerLedger, never
// by timing: a late answer is given to the request it can belong to, and an answer that could
// be a late one of another request is doubtful, not taken. After an unanswered request, the
// next request that another request's answer could be taken for is preceded by a step that
// brings the line into step (a probe, whose answer can only be its own).
//
// Operations (ReadPair, WriteRegister, SendCommand, ProbeStation) ride through a bad line: they
// make further rounds of attempts for as long as the drive answers anything. Transact itself
// keeps the written three attempts.
//
// The console owns one instance; tests and qlxctl build their own. libkolvane owns the port:
// one DriveLink per process talks through it.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "console/comm/answer_ledger.h"
#include "console/comm/answer_timer.h"
#include "console/comm/session_settings.h"
#include "console/comm/words.h"

namespace qlx {

// Timing of the exchanges, beyond the written wait of each code.
struct LinkTiming {
  // The read time-out for one frame until the line has shown how fast it answers (ReadCom's
  // 5 x 8 + 20 ms); then it is learned, between the two bounds below.
  std::chrono::milliseconds readTimeout{60};
  std::chrono::milliseconds leastReadTimeout{10};
  std::chrono::milliseconds mostReadTimeout{3000};
  // Least quiet time on the line after an answer before the next request. Frames have a fixed
  // length, so none is needed by default; some drives want one.
  std::chrono::microseconds quietGap{0};
  // How long the answer of an unanswered read whose values nobody can check may still come,
  // before the line has shown late answers itself (from then on that is learned): an answer it
  // could have given is doubtful for other reads meanwhile. 0: trust the line's order until it
  // shows otherwise; a read that such an answer could have been is then read again instead.
  std::chrono::milliseconds lateAnswerBound{0};
  // Operations stop trying once the drive has answered nothing at all for this long.
  std::chrono::milliseconds silenceLimit{2000};
};

// Why the last exchange failed.
enum class LinkFailure {
  None,
  NoPort,
  SendFailed,
  PortFailed,
  NoAnswer,
  WrongEcho,   // an echo code answered with other words
  Unexpected,  // a read answered with values its caller ruled out
  Doubtful,    // an answer came that may be another request's late one
  Cancelled,
};

// What the link did, for benchmarks and reports.
struct LinkCounters {
  std::uint64_t requests = 0;        // frames sent
  std::uint64_t answered = 0;        // answers taken for their own request
  std::uint64_t lateAnswers = 0;     // answers of an earlier request, come while a later waited
  std::uint64_t unanswered = 0;      // attempts whose answer did not come in time
  std::uint64_t damagedAnswers = 0;  // of those, attempts whose answer came damaged
  std::uint64_t wrongEchoes = 0;     // and reads answered with values ruled out
  std::uint64_t doubtful = 0;        // answers that may have been another request's
  std::uint64_t strays = 0;          // answers of requests the line had counted out
  std::uint64_t steps = 0;           // probes sent to bring the line into step
  std::uint64_t framesDropped = 0;   // well-checked frames of nothing on record
  std::uint64_t bytesDropped = 0;    // bytes that formed no well-checked frame
};

struct PairValues {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

// Pause between sending a request and the end of its written wait for the answer.
std::chrono::milliseconds TransactWait(std::uint8_t code);

// Codes that put a point into a drive's queue: never sent twice without knowing the first one
// was not taken.
bool IsQueueWriteCode(std::uint8_t code);

inline constexpr int kTransactAttempts = 3;

class DriveLink {
 public:
  DriveLink() = default;
  DriveLink(const DriveLink&) = delete;
  DriveLink& operator=(const DriveLink&) = delete;

  // 0 CRC-16/MODBUS, anything else the XOR pair. Changed by DetectCheckMode (and --check).
  std::int16_t CheckMode() const { return checkMode_.load(); }
  void SetCheckMode(std::int16_t mode) { checkMode_ = mode; }

  LinkTiming Timing() const;
  void SetTiming(const LinkTiming& timing);

  // Held for the whole of every exchange; a caller may hold it across a sequence of exchanges
  // (check-mode detection, a flash download) so nothing else reaches the line in between.
  std::recursive_mutex& Lock() { return lock_; }

  // The port was opened (again): what the link knew of the line before is forgotten.
  void LineOpened();

  // Sends `code` with the two words to `address` and awaits the answer, up to three attempts
  // (one for the queue writes 0x7A and 0x7D, whose repetition could queue a point twice).
  // Every attempt sends the words as passed in; an accepted answer overwrites word1/word2.
  // True when an answer was accepted and, for echo codes, repeated both request words.
  bool Transact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                std::uint16_t& word2);
  // One attempt, whatever the code.
  bool TransactOnce(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                    std::uint16_t& word2);

  // One probe (0x0E, words 0 and 0) of `station`; false without touching the line when no port
  // is open.
  bool ProbeStation(std::uint8_t station);
  // Finds the check mode the drive at `station` answers a probe in and keeps it: the current
  // mode once, then CRC twice, then XOR twice (the mode stays XOR when all fail).
  bool DetectCheckMode(std::uint8_t station);

  // 0x95 with registers a and b; the two register values when answered. With a check, only
  // answers it accepts are taken (a read of values the caller can foresee, such as the queue's
  // tail, so that no late answer of another read can pass for this one's). Without one, an
  // answer that an earlier unanswered read could have given is confirmed by reading again.
  std::optional<PairValues> ReadPair(std::uint8_t address, std::uint16_t registerA,
                                     std::uint16_t registerB, const AnswerCheck& check = {});
  // 0x96, answered with an echo of both words.
  bool WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value);
  // The last answer taken could also have been a late one of another question the line counted
  // out a while ago: a caller that foresees values should confirm it by asking again.
  bool LastAnswerShadowed() const { return lastShadowed_; }
  // Times the queue of `address` was cleared through this link (register 309, also by a
  // broadcast): a feed that knows the queue's tail learns it again when this changes.
  std::uint64_t QueueClears(std::uint8_t address) const;
  // Any code with two words; the answer's words are not used.
  bool SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1 = 0,
                   std::uint16_t word2 = 0);
  // A request whose repetition is harmless and whose answer says nothing but that the drive
  // heard it (the 0x7C position of a queued point): up to three attempts; true when an answer of
  // its kind came, also one that may have been a late answer of an earlier one of its kind.
  bool SendHeard(std::uint8_t address, std::uint8_t code, std::uint16_t word1, std::uint16_t word2);
  // One attempt of a queue write: true only when its own answer came (not a doubtful one).
  bool SendQueueWrite(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                      std::uint16_t word2);

  // Why the last exchange failed (None after a success).
  LinkFailure LastFailure() const { return lastFailure_.load(); }
  // The port failed under the link (device unplugged, simulator gone): every later exchange
  // fails the same way until the port is opened again.
  bool PortLost() const { return LastFailure() == LinkFailure::PortFailed; }
  // How long since anything at all came from the line (since LineOpened when nothing did).
  std::chrono::steady_clock::duration Silence() const;
  LinkCounters Counters() const;
  // How late the line has shown answers to come: an answer that arrives later than this after
  // a request went out is not that request's. Zero while the line keeps order.
  std::chrono::steady_clock::duration LateAnswerHorizon();
  // Takes what the line brings until `until` without asking anything (ends early on a cancel
  // or a failed port), so that late answers due by then are known for what they are.
  void ListenUntil(std::chrono::steady_clock::time_point until);
  // The read time-out the line has taught the link so far.
  std::chrono::steady_clock::duration ReadTimeout() const;
  // What one exchange takes on this line, from its recent answers (AnswerTimer::Typical);
  // nothing until an answer has come since the port was opened.
  std::optional<std::chrono::steady_clock::duration> TypicalAnswerTime() const;

  // A wait in progress ends at once and no further exchange starts until ClearCancel: the
  // emergency stop and the link thread's end use it.
  void RequestCancel() { cancel_ = true; }
  void ClearCancel() { cancel_ = false; }
  bool CancelRequested() const { return cancel_.load(); }

 private:
  struct Answer {
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    bool own = false;  // not an earlier request's that asked the same
  };
  using Clock = std::chrono::steady_clock;
  enum class Outcome { Answered, NoAnswer, Doubtful, Unexpected, Failed };

  // Any station's latest for the broadcast address.
  std::optional<Clock::time_point> LastHeardFrom(std::uint8_t address) const;
  // Rounds of Transact while the drive answers anything, for the operations.
  bool Persist(const LedgerRequest& request, std::uint16_t& word1, std::uint16_t& word2);
  bool Attempts(const LedgerRequest& request, int attempts, std::uint16_t& word1,
                std::uint16_t& word2);
  // `patience`: the read time-out is this many times the learned one.
  bool Attempt(const LedgerRequest& request, std::uint16_t& word1, std::uint16_t& word2,
               int patience);
  // One request on the line and the wait for its answer.
  Outcome Exchange(const LedgerRequest& request, Answer& answer, int patience = 1);
  // After bytes that formed no frame while an answer was awaited: true once the line has been
  // quiet long enough for them to have been the answer, damaged (what is left of it is dropped);
  // else narrows `wait` to that moment.
  bool DamagedAnswerOver(Clock::time_point now, Clock::duration& wait);
  // Brings the line into step with a probe of `address` whose answer can only be its own.
  bool Step(std::uint8_t address);
  // Takes what came while nobody waited: false when the port failed.
  bool TakeWaiting();
  // After a doubtful answer: waits until no counted-out request of this station and code can
  // still be answered, so that the next attempt's answer is its own.
  void AwaitSuspects(std::uint8_t address, std::uint8_t code);
  // Reads what the line holds, for up to `wait` (no wait: only what is there); false when the
  // port failed.
  bool ReadLine(Clock::duration wait);
  // Cuts whole frames off the receive buffer and hands each to the ledger while `awaited`
  // waits; stops at the first that settles it.
  // A late answer of an earlier request moves `deadline` to `readTimeout` from then.
  std::optional<Outcome> TakeFrames(std::uint64_t awaited, Answer& answer,
                                    Clock::time_point& deadline, Clock::duration readTimeout);
  LedgerRequest RequestOf(std::uint8_t code, std::uint16_t word1, std::uint8_t address,
                          std::uint16_t word2, const AnswerCheck& check = {}) const;
  void Fail(LinkFailure failure) { lastFailure_ = failure; }
  template <typename Field>
  void Count(Field LinkCounters::*field, std::uint64_t by = 1) {
    std::lock_guard hold(statsLock_);
    counters_.*field += by;
  }

  std::atomic<std::int16_t> checkMode_{0};
  std::atomic<LinkFailure> lastFailure_{LinkFailure::None};
  std::atomic<bool> cancel_{false};
  std::array<std::atomic<std::uint64_t>, 256> queueClears_{};

  std::recursive_mutex lock_;
  mutable std::mutex statsLock_;  // guards timing_, counters_, timer_ and lastFrameAt_
  LinkTiming timing_;
  LinkCounters counters_;
  AnswerTimer timer_;
  Clock::time_point lastFrameAt_ = Clock::now();
  // Under lock_:
  AnswerLedger ledger_;
  std::vector<std::uint8_t> received_;  // bytes of the line not yet cut into frames
  std::uint64_t garbage_ = 0;           // bytes that formed no frame, since the port opened
  Clock::time_point lastByteAt_{};      // when the line last brought a byte
  // The last exchange's answer came damaged: the drive is as quick as ever, so the next try
  // needs no longer wait.
  bool answerDamaged_ = false;
  bool lastShadowed_ = false;  // the last answer taken could have been another's
  // When each station's last well-checked frame came, since the port was opened.
  std::map<std::uint8_t, Clock::time_point> lastHeardFrom_;
  Clock::time_point lineOpenedAt_ = Clock::now();
  int refusals_ = 0;  // attempts of this round answered the wrong way
  Clock::time_point lastAnswerAt_{};
};

// Moves go out as two words; the one value that has no positive twin is sent one step smaller.
WordPair SplitMoveWords(std::int32_t value);

enum class MoveOutcome { DriveSilent, MoveRejected, StartRejected, Started };

// Probe `station`, then 0x29 (relative) or 0x28 (absolute) with the value, then 0x32 only if
// the move request was answered.
MoveOutcome MoveRelative(DriveLink& link, std::uint8_t station, std::int32_t distance);
MoveOutcome MoveAbsolute(DriveLink& link, std::uint8_t station, std::int32_t target);

}  // namespace qlx
