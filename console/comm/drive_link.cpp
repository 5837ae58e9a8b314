#include "console/comm/drive_link.h"

#include <kolvane.h>
#include "link/codec/link_frame.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "common/protocol/drive_protocol.h"

namespace qlx {

std::chrono::milliseconds TransactWait(std::uint8_t code) {
  using std::chrono::milliseconds;
  switch (code) {
    case code::kFlashErase:
    case code::kSaveToFlash: return milliseconds(3000);
    case code::kWriteRegister: return milliseconds(10);
    default: return milliseconds(2);
  }
}

bool IsQueueWriteCode(std::uint8_t code) {
  return code == code::kQueuePoint || code == code::kQueuePointSpeed;
}

namespace {

// A wait on the line is cut into slices this long, so that a cancel ends it at once.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);
// A line quiet this long after bytes that formed no frame has delivered a damaged answer: the
// wait for it ends there instead of at the read time-out. Several byte times even at 9600 baud,
// so a frame still arriving is not cut short; one cut short only costs a try.
constexpr auto kQuietAfterGarbage = std::chrono::milliseconds(5);
// Rounds of the written attempts an operation makes at most while the drive answers anything.
constexpr int kMostRounds = 10;
// The answer times of codes with a longer written wait (flash erase, save) say nothing about how
// fast the line answers.
constexpr auto kLongestTimedWait = std::chrono::milliseconds(10);
// Requests whose answer can be only their own once no other of their kind is unsettled: a probe
// and the two speed reads, none of which changes anything in a drive.
constexpr std::uint8_t kStepCodes[] = {code::kProbe, code::kReadSetSpeed, code::kReadActualSpeed};
constexpr int kStepTries = 3;
// Reads of the same registers before the link gives up finding two answers alike.
constexpr int kMostConfirmingReads = 4;

}  // namespace

LinkTiming DriveLink::Timing() const {
  std::lock_guard hold(statsLock_);
  return timing_;
}

void DriveLink::SetTiming(const LinkTiming& timing) {
  std::lock_guard hold(statsLock_);
  timing_ = timing;
}

LinkCounters DriveLink::Counters() const {
  std::lock_guard hold(statsLock_);
  return counters_;
}

std::chrono::steady_clock::duration DriveLink::Silence() const {
  std::lock_guard hold(statsLock_);
  return Clock::now() - lastFrameAt_;
}

std::chrono::steady_clock::duration DriveLink::ReadTimeout() const {
  std::lock_guard hold(statsLock_);
  return timer_.ReadTimeout(
      {timing_.readTimeout, timing_.leastReadTimeout, timing_.mostReadTimeout});
}

std::optional<std::chrono::steady_clock::duration> DriveLink::TypicalAnswerTime() const {
  std::lock_guard hold(statsLock_);
  return timer_.Typical();
}

void DriveLink::LineOpened() {
  std::lock_guard hold(lock_);
  ledger_.Clear();
  received_.clear();
  lastHeardFrom_.clear();
  lineOpenedAt_ = Clock::now();
  {
    std::lock_guard stats(statsLock_);
    timer_.Reset();
    lastFrameAt_ = Clock::now();
  }
  Fail(LinkFailure::None);
}

LedgerRequest DriveLink::RequestOf(std::uint8_t code, std::uint16_t word1, std::uint8_t address,
                                   std::uint16_t word2, const AnswerCheck& check) const {
  return LedgerRequest{address, code, word1, word2, IsEchoCode(code), check};
}

bool DriveLink::Transact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                         std::uint16_t& word2) {
  std::lock_guard hold(lock_);
  const int attempts = IsQueueWriteCode(code) ? 1 : kTransactAttempts;
  return Attempts(RequestOf(code, word1, address, word2), attempts, word1, word2);
}

bool DriveLink::TransactOnce(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                             std::uint16_t& word2) {
  std::lock_guard hold(lock_);
  return Attempt(RequestOf(code, word1, address, word2), word1, word2, 1);
}

bool DriveLink::Attempts(const LedgerRequest& request, int attempts, std::uint16_t& word1,
                         std::uint16_t& word2) {
  int patience = 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (Attempt(request, word1, word2, patience)) return true;
    const LinkFailure failure = LastFailure();
    if (failure == LinkFailure::NoPort || failure == LinkFailure::PortFailed ||
        failure == LinkFailure::Cancelled) {
      return false;
    }
    if (failure == LinkFailure::Doubtful) AwaitSuspects(request.address, request.code);
    // A drive slower than the line has shown so far gets a longer wait at each try; its late
    // answer still counts for this question when it comes.
    if (failure == LinkFailure::NoAnswer && !answerDamaged_) patience *= 2;
  }
  return false;
}

bool DriveLink::Persist(const LedgerRequest& request, std::uint16_t& word1, std::uint16_t& word2) {
  std::lock_guard hold(lock_);
  for (int round = 0; round < kMostRounds; ++round) {
    refusals_ = 0;
    if (Attempts(request, kTransactAttempts, word1, word2)) return true;
    const LinkFailure failure = LastFailure();
    if (failure == LinkFailure::NoPort || failure == LinkFailure::PortFailed ||
        failure == LinkFailure::Cancelled) {
      return false;
    }
    // A drive that answered every attempt the same wrong way means it. One that answered
    // anything lately is there, and the faults of the line pass: it is given until it has been
    // silent for the limit. So is the first drive asked after the port opened, whose first
    // answers may be late. One that has not answered while others did, or for the limit since
    // the port opened, is not there.
    if (refusals_ == kTransactAttempts) return false;
    auto heard = LastHeardFrom(request.address);
    if (!heard && lastHeardFrom_.empty()) heard = lineOpenedAt_;
    if (!heard || Clock::now() - *heard > Timing().silenceLimit) return false;
  }
  return false;
}

std::optional<DriveLink::Clock::time_point> DriveLink::LastHeardFrom(std::uint8_t address) const {
  if (address == kBroadcastAddress) {
    std::optional<Clock::time_point> latest;
    for (const auto& [station, at] : lastHeardFrom_) {
      if (!latest || at > *latest) latest = at;
    }
    return latest;
  }
  const auto found = lastHeardFrom_.find(address);
  if (found == lastHeardFrom_.end()) return std::nullopt;
  return found->second;
}

bool DriveLink::Attempt(const LedgerRequest& request, std::uint16_t& word1, std::uint16_t& word2,
                        int patience) {
  Fail(LinkFailure::None);
  if (IsOpenCom() == 0) {
    ledger_.Clear();
    received_.clear();
    Fail(LinkFailure::NoPort);
    return false;
  }
  if (cancel_) {
    Fail(LinkFailure::Cancelled);
    return false;
  }
  ledger_.SetFirstHorizon(Timing().lateAnswerBound);
  if (!TakeWaiting()) return false;
  if (ledger_.NeedsStep(request, Clock::now()) && !Step(request.address)) return false;

  Answer answer;
  switch (Exchange(request, answer, patience)) {
    case Outcome::Answered:
      word1 = answer.word1;
      word2 = answer.word2;
      Count(&LinkCounters::answered);
      return true;
    case Outcome::NoAnswer:
      Count(&LinkCounters::unanswered);
      Fail(LinkFailure::NoAnswer);
      return false;
    case Outcome::Doubtful:
      Count(&LinkCounters::doubtful);
      Fail(LinkFailure::Doubtful);
      return false;
    case Outcome::Unexpected:
      // Taken as the answer, and refused: the caller sees what came.
      ++refusals_;
      word1 = answer.word1;
      word2 = answer.word2;
      Count(&LinkCounters::wrongEchoes);
      Fail(request.echo ? LinkFailure::WrongEcho : LinkFailure::Unexpected);
      return false;
    case Outcome::Failed: return false;
  }
  return false;
}

DriveLink::Outcome DriveLink::Exchange(const LedgerRequest& request, Answer& answer, int patience) {
  const LinkTiming timing = Timing();
  if (timing.quietGap.count() > 0) std::this_thread::sleep_until(lastAnswerAt_ + timing.quietGap);
  Count(&LinkCounters::requests);
  const Clock::time_point sentAt = Clock::now();
  // On record before it leaves, so that an answer quicker than this thread is still its own.
  const std::uint64_t number = ledger_.Sent(request, sentAt);
  if (SendData(request.address, request.code, request.word1, request.word2, CheckMode()) != 1) {
    // A write that fails on an open port means the device went away or cannot send (flow
    // control holding it); nothing of the frame reached the line.
    ledger_.Withdraw(number);
    if (IsOpenCom() == 0) {
      Fail(LinkFailure::NoPort);
      return Outcome::Failed;
    }
    if (TakeWaiting()) Fail(LinkFailure::SendFailed);
    return Outcome::Failed;
  }
  const Clock::duration readTimeout =
      std::min<Clock::duration>(ReadTimeout() * patience, timing.mostReadTimeout);
  Clock::time_point deadline = sentAt + TransactWait(request.code) + readTimeout;
  const std::uint64_t garbageBefore = garbage_;
  answerDamaged_ = false;
  // A drive busy with its flash answers long after; bytes on the line meanwhile are not its.
  const bool quickAnswer = TransactWait(request.code) <= kLongestTimedWait;
  for (;;) {
    if (const auto done = TakeFrames(number, answer, deadline, readTimeout)) return *done;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return Outcome::NoAnswer;
    if (cancel_) {
      Fail(LinkFailure::Cancelled);
      return Outcome::Failed;
    }
    Clock::duration wait = std::min<Clock::duration>(deadline - now, kWaitSlice);
    if (quickAnswer && garbage_ != garbageBefore && DamagedAnswerOver(now, wait)) {
      Count(&LinkCounters::damagedAnswers);
      answerDamaged_ = true;
      return Outcome::NoAnswer;
    }
    if (!ReadLine(wait)) return Outcome::Failed;
  }
}

bool DriveLink::DamagedAnswerOver(Clock::time_point now, Clock::duration& wait) {
  const Clock::time_point quietEnough = lastByteAt_ + kQuietAfterGarbage;
  if (now < quietEnough) {
    wait = std::min<Clock::duration>(wait, quietEnough - now);
    return false;
  }
  // Quiet means nothing waiting either: a busy machine may not have read it yet.
  const Clock::time_point before = lastByteAt_;
  if (!ReadLine(Clock::duration::zero()) || lastByteAt_ != before) {
    wait = Clock::duration::zero();
    return false;
  }
  // What is left of the damaged frame would only delay finding the next one.
  garbage_ += received_.size();
  Count(&LinkCounters::bytesDropped, received_.size());
  received_.clear();
  return true;
}

bool DriveLink::Step(std::uint8_t address) {
  for (int attempt = 0; attempt < kStepTries; ++attempt) {
    std::uint8_t code = code::kProbe;
    for (const std::uint8_t candidate : kStepCodes) {
      if (!ledger_.HasUnsettled(address, candidate, Clock::now())) {
        code = candidate;
        break;
      }
    }
    Count(&LinkCounters::steps);
    Answer answer;
    const Outcome outcome = Exchange(RequestOf(code, 0, address, 0), answer);
    if (outcome == Outcome::Answered && answer.own) return true;
    if (outcome == Outcome::Failed) return false;
  }
  Fail(LinkFailure::NoAnswer);
  return false;
}

bool DriveLink::TakeWaiting() {
  if (!ReadLine(Clock::duration::zero())) return false;
  Answer ignored;
  Clock::time_point never{};
  TakeFrames(0, ignored, never, Clock::duration::zero());
  return true;
}

std::chrono::steady_clock::duration DriveLink::LateAnswerHorizon() {
  std::lock_guard hold(lock_);
  return ledger_.LateAnswerHorizon();
}

void DriveLink::ListenUntil(Clock::time_point until) {
  std::lock_guard hold(lock_);
  for (Clock::time_point now = Clock::now(); now < until && !cancel_; now = Clock::now()) {
    if (!ReadLine(std::min<Clock::duration>(until - now, kWaitSlice))) return;
    Answer ignored;
    Clock::time_point never{};
    TakeFrames(0, ignored, never, Clock::duration::zero());
  }
}

void DriveLink::AwaitSuspects(std::uint8_t address, std::uint8_t code) {
  while (ledger_.HasSuspect(address, code, Clock::now()) && !cancel_) {
    if (!ReadLine(kWaitSlice)) return;
    Answer ignored;
    Clock::time_point never{};
    TakeFrames(0, ignored, never, Clock::duration::zero());
  }
}

bool DriveLink::ReadLine(Clock::duration wait) {
  std::uint8_t buffer[64];
  if (wait <= Clock::duration::zero()) {
    for (;;) {
      const int got = ReadComWithin(buffer, sizeof buffer, 0);
      if (got < 0) break;
      if (got == 0) return true;
      received_.insert(received_.end(), buffer, buffer + got);
      lastByteAt_ = Clock::now();
    }
  } else {
    // Exactly what completes a frame, so that the read returns as soon as an answer is whole.
    const std::size_t need = kolvane::kFrameSize - received_.size() % kolvane::kFrameSize;
    const auto ms =
        std::max<long long>(1, std::chrono::ceil<std::chrono::milliseconds>(wait).count());
    const int got =
        ReadComWithin(buffer, static_cast<std::uint32_t>(need), static_cast<std::uint32_t>(ms));
    if (got >= 0) {
      received_.insert(received_.end(), buffer, buffer + got);
      if (got > 0) lastByteAt_ = Clock::now();
      return true;
    }
  }
  Fail(LinkFailure::PortFailed);
  return false;
}

std::optional<DriveLink::Outcome> DriveLink::TakeFrames(std::uint64_t awaited, Answer& answer,
                                                        Clock::time_point& deadline,
                                                        Clock::duration readTimeout) {
  const std::int16_t mode = CheckMode();
  while (received_.size() >= kolvane::kFrameSize) {
    kolvane::FrameBytes frame{};
    std::copy_n(received_.begin(), kolvane::kFrameSize, frame.begin());
    if (!kolvane::CheckMatches(frame, mode)) {
      // No frame starts here: slide by one byte, so a lost or extra byte costs one frame.
      received_.erase(received_.begin());
      ++garbage_;
      Count(&LinkCounters::bytesDropped);
      continue;
    }
    received_.erase(received_.begin(), received_.begin() + kolvane::kFrameSize);
    const kolvane::FrameFields fields = kolvane::ParseFields(frame);
    const Clock::time_point now = Clock::now();
    lastHeardFrom_[fields.address] = now;
    const LedgerVerdict verdict =
        ledger_.Take({fields.address, fields.code, fields.word1, fields.word2}, awaited, now);
    {
      std::lock_guard hold(statsLock_);
      lastFrameAt_ = now;
      if (verdict.answerTime && TransactWait(fields.code) <= kLongestTimedWait) {
        timer_.Note(*verdict.answerTime);
      }
    }
    switch (verdict.kind) {
      case Attribution::Own:
      case Attribution::Equivalent:
        lastAnswerAt_ = now;
        lastShadowed_ = verdict.shadowed;
        answer = Answer{fields.word1, fields.word2, verdict.kind == Attribution::Own};
        return Outcome::Answered;
      case Attribution::Doubtful: lastAnswerAt_ = now; return Outcome::Doubtful;
      case Attribution::Unexpected:
        lastAnswerAt_ = now;
        answer = Answer{fields.word1, fields.word2, true};
        return Outcome::Unexpected;
      case Attribution::Earlier:
        // The line is behind: the awaited answer comes after this one.
        Count(&LinkCounters::lateAnswers);
        deadline = std::max(deadline, now + readTimeout);
        break;
      case Attribution::Stray: Count(&LinkCounters::strays); break;
      case Attribution::Foreign: Count(&LinkCounters::framesDropped); break;
    }
  }
  return std::nullopt;
}

bool DriveLink::ProbeStation(std::uint8_t station) {
  if (IsOpenCom() == 0) {
    Fail(LinkFailure::NoPort);
    return false;
  }
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  return Persist(RequestOf(code::kProbe, 0, station, 0), word1, word2);
}

bool DriveLink::DetectCheckMode(std::uint8_t address) {
  // Held across the whole search so no frame goes out in a half-found mode.
  std::lock_guard hold(lock_);
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  auto probe = [&] { return Transact(code::kProbe, word1, address, word2); };
  auto switchTo = [&](std::int16_t mode) {
    SetCheckMode(mode);
    // Answers in the other check mode can no longer be read: what was pending is forgotten.
    ledger_.Clear();
  };

  if (probe()) return true;
  if (PortLost()) return false;
  switchTo(0);
  if (probe() || probe()) return true;
  switchTo(1);
  if (probe() || probe()) return true;
  return false;
}

std::optional<PairValues> DriveLink::ReadPair(std::uint8_t address, std::uint16_t registerA,
                                              std::uint16_t registerB, const AnswerCheck& check) {
  std::lock_guard hold(lock_);
  const LedgerRequest request = RequestOf(code::kReadPair, registerA, address, registerB, check);
  std::optional<PairValues> previous;
  for (int read = 0; read < kMostConfirmingReads; ++read) {
    std::uint16_t first = registerA;
    std::uint16_t second = registerB;
    if (!Persist(request, first, second)) return std::nullopt;
    const PairValues values{first, second};
    // Two answers alike in a row are the drive's: a late one of another read would have to
    // come twice, in step with the reads.
    if (check.accepts || !lastShadowed_ ||
        (previous && previous->first == first && previous->second == second)) {
      return values;
    }
    previous = values;
  }
  Fail(LinkFailure::Doubtful);
  return std::nullopt;
}

bool DriveLink::WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
  const std::uint16_t target = reg;
  // Counted whatever the answer: a write whose echo did not come may have cleared it too.
  if (target == reg::kClearQueue) ++queueClears_[address];
  return Persist(RequestOf(code::kWriteRegister, reg, address, value), reg, value);
}

std::uint64_t DriveLink::QueueClears(std::uint8_t address) const {
  return queueClears_[address].load() + queueClears_[kBroadcastAddress].load();
}

bool DriveLink::SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                            std::uint16_t word2) {
  if (IsQueueWriteCode(code)) return Transact(code, word1, address, word2);
  return Persist(RequestOf(code, word1, address, word2), word1, word2);
}

bool DriveLink::SendHeard(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                          std::uint16_t word2) {
  std::lock_guard hold(lock_);
  const LedgerRequest request = RequestOf(code, word1, address, word2);
  int patience = 1;
  for (int attempt = 0; attempt < kTransactAttempts; ++attempt) {
    if (Attempt(request, word1, word2, patience)) return true;
    const LinkFailure failure = LastFailure();
    // Waiting out the doubt would cost more than the doubt is worth: the drive heard a request of
    // this kind during the wait, on a line that has shown it delivers answers out of order.
    if (failure == LinkFailure::Doubtful) return true;
    if (failure != LinkFailure::NoAnswer && failure != LinkFailure::SendFailed) return false;
    if (!answerDamaged_) patience *= 2;
  }
  return false;
}

bool DriveLink::SendQueueWrite(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                               std::uint16_t word2) {
  std::lock_guard hold(lock_);
  return Attempt(RequestOf(code, word1, address, word2), word1, word2, 1);
}

WordPair SplitMoveWords(std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) value += 1;
  return SplitWords(value);
}

namespace {

MoveOutcome Move(DriveLink& link, std::uint8_t address, std::uint8_t code, std::int32_t value) {
  const WordPair words = SplitMoveWords(value);
  if (!link.ProbeStation(address)) return MoveOutcome::DriveSilent;
  if (!link.SendCommand(address, code, words.high, words.low)) return MoveOutcome::MoveRejected;
  if (!link.SendCommand(address, code::kMoveStart)) return MoveOutcome::StartRejected;
  return MoveOutcome::Started;
}

}  // namespace

MoveOutcome MoveRelative(DriveLink& link, std::uint8_t station, std::int32_t distance) {
  return Move(link, station, code::kMoveRelative, distance);
}
MoveOutcome MoveAbsolute(DriveLink& link, std::uint8_t station, std::int32_t target) {
  return Move(link, station, code::kMoveAbsolute, target);
}

}  // namespace qlx
