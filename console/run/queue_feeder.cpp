#include "console/run/queue_feeder.h"

#include <algorithm>

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteAttempts = 3;
// Reads in a row that must show the tail unmoved before a point in doubt counts as not taken: a
// single one could be a late answer the line let through before it showed itself to be late.
constexpr int kNotTakenReadings = 2;
// Answers in a row that put the tail elsewhere than the host's writes before the stream gives up.
constexpr int kStrangeReadings = 3;
// Reads of head and tail before the feed gives up finding two alike after a doubtful one.
constexpr int kConfirmingReads = 4;
// Fast feed reads the queue again once this many slots can be free. The queue holds 127 points,
// so a refill of 64 still leaves 63 periods of reserve when the look comes, and the looks cost
// under 2 % of the line: at a 2 ms period the drive needs 85 % of the line's points.
constexpr int kRefillBatch = 64;
// The QLX period is read again after this long, in case someone changed it.
constexpr auto kPeriodMaxAge = std::chrono::seconds(2);
// Without a known period, assume the fastest drive.
constexpr int kUnknownPeriodMs = 1;

int Ahead(int from, int to) { return (to - from + kQueueSlots) % kQueueSlots; }
int Next(int slot) { return (slot + 1) % kQueueSlots; }

// What a read of head (310) and tail (311) may answer, as the track knows the queue.
AnswerCheck EndsCheck(const QueueTrack& track) {
  const int tail = *track.tail;
  const bool doubt = track.doubt;
  const std::optional<int> head = track.head;
  AnswerCheck check;
  check.accepts = [tail, doubt, head](std::uint16_t h, std::uint16_t t) {
    if (h >= kQueueSlots || t >= kQueueSlots) return false;
    if (t != tail && !(doubt && t == Next(tail))) return false;
    // The head only moves on as the drive consumes, and never past the tail.
    return !head || Ahead(*head, h) <= Ahead(*head, t);
  };
  check.id = (track.learned << 33) | (track.written << 1) | (doubt ? 1U : 0U);
  return check;
}

// Reads head and tail as the track expects them. An answer that a late one of another read could
// also be is read again: two answers in a row must agree on the tail, and of their heads the
// one further behind counts (a late answer only ever shows the queue as it was).
std::optional<PairValues> ReadExpectedEnds(DriveLink& link, std::uint8_t address,
                                           const QueueTrack& track) {
  std::optional<PairValues> previous;
  for (int read = 0; read < kConfirmingReads; ++read) {
    const auto ends = link.ReadPair(address, reg::kQueueHead, reg::kQueueTail, EndsCheck(track));
    if (!ends) return std::nullopt;
    if (previous && previous->second == ends->second) {
      const int tail = ends->second;
      const bool firstBehind = Ahead(previous->first, tail) > Ahead(ends->first, tail);
      return firstBehind ? previous : ends;
    }
    if (!link.LastAnswerShadowed()) return ends;
    previous = ends;
  }
  return std::nullopt;
}

void Learn(QueueTrack& track, const PairValues& ends, std::uint64_t queueClears) {
  track.head = ends.first;
  track.tail = ends.second;
  track.doubt = false;
  track.notTakenSeen = 0;
  track.written = 0;
  ++track.learned;
  track.queueClears = queueClears;
}

// Settles a point in doubt by reading the tail until it tells.
PointWrite Settle(DriveLink& link, std::uint8_t address, QueueTrack& track) {
  int strange = 0;
  // Silence counts from the last question: a wait for late answers asks nothing.
  Clock::time_point askingSince = Clock::now();
  for (;;) {
    // An emergency stop does not wait for the question to be settled: the next tick does it.
    if (link.CancelRequested()) return PointWrite::Open;
    const auto ends = ReadExpectedEnds(link, address, track);
    if (ends) {
      track.head = ends->first;
      if (ends->second == Next(*track.tail)) {
        track.tail = ends->second;
        ++track.written;
        track.doubt = false;
        track.notTakenSeen = 0;
        return PointWrite::Taken;
      }
      // A read sent before the write shows the tail unmoved too: on a line that has delivered
      // answers late, only answers that came after every such read's answer was due count.
      const Clock::time_point trustedFrom = track.doubtSince + link.LateAnswerHorizon();
      if (Clock::now() < trustedFrom) {
        track.notTakenSeen = 0;
        link.ListenUntil(trustedFrom);
        askingSince = Clock::now();
        continue;
      }
      if (++track.notTakenSeen >= kNotTakenReadings) {
        track.doubt = false;
        track.notTakenSeen = 0;
        return PointWrite::NotTaken;
      }
      continue;
    }
    if (link.PortLost()) return PointWrite::PortLost;
    if (link.LastFailure() == LinkFailure::Unexpected && ++strange >= kStrangeReadings) {
      return PointWrite::QueueMoved;
    }
    if (link.LastFailure() == LinkFailure::Cancelled) return PointWrite::Open;
    const auto silenceLimit = link.Timing().silenceLimit;
    if (link.Silence() > silenceLimit && Clock::now() - askingSince > silenceLimit) {
      return PointWrite::Open;
    }
  }
}

// One try of the point in the link's write mode; true when the drive's own answer to its last
// request came.
bool SendPointOnce(DriveLink& link, std::uint8_t address, int writeMode, std::int32_t position,
                   std::int32_t speed, bool& positionRefused) {
  positionRefused = false;
  if (writeMode == 2) {
    const WordPair words = SplitWords(position);
    const std::uint16_t high = words.high, low = words.low;
    // A drive keeps the last 0x7C position until a 0x7D takes it, so repeating it is harmless;
    // without its confirmation the 0x7D would queue whatever position the drive held.
    if (!link.SendHeard(address, code::kQueuePointPosition, high, low)) {
      positionRefused = true;
      return false;
    }
    return link.SendQueueWrite(address, code::kQueuePointSpeed, LowWord(speed), 0);
  }
  return link.SendQueueWrite(address, code::kQueuePoint, LowWord(position), LowWord(speed));
}

std::span<const std::int32_t>::size_type PointCount(std::span<const std::int32_t> positions,
                                                    std::span<const std::int32_t> speeds) {
  // The reader keeps both lists equally long; the shorter one bounds the points anyway.
  return std::min(positions.size(), speeds.size());
}

void MarkFailure(FeedStepResult& result, PointWrite write, std::uint8_t address) {
  if (write == PointWrite::PortLost) {
    result.portLost = true;
  } else if (write == PointWrite::QueueMoved || (write == PointWrite::Open && !result.cancelled)) {
    result.undetermined = UndeterminedReason(address, write);
  }
}

int PeriodOf(const FeederState& state) {
  return std::max(1, state.periodMs.value_or(kUnknownPeriodMs));
}

void CountSent(FeederState& state, FeedStepResult& result, std::int32_t position,
               std::int32_t speed) {
  result.sentPosition = position;
  result.sentSpeed = speed;
  ++state.nextIndex;
  ++result.pointsSent;
  if (state.budget > 0) --state.budget;
}

// A point left in doubt by an earlier tick is settled before anything else goes out; taken,
// it counts as sent now.
bool SettleLeftDoubt(DriveLink& link, std::uint8_t address, std::span<const std::int32_t> positions,
                     std::span<const std::int32_t> speeds, FeederState& state,
                     FeedStepResult& result) {
  if (!state.track.doubt) return true;
  const PointWrite settled = Settle(link, address, state.track);
  result.cancelled = link.CancelRequested();
  if (settled == PointWrite::Taken) {
    const auto count = static_cast<std::int64_t>(PointCount(positions, speeds));
    if (state.nextIndex >= count || state.nextIndex < 0) state.nextIndex = 0;
    const auto i = static_cast<std::size_t>(state.nextIndex);
    if (count > 0) CountSent(state, result, positions[i], speeds[i]);
    return true;
  }
  if (settled == PointWrite::NotTaken) return true;
  MarkFailure(result, settled, address);
  return false;
}

}  // namespace

std::optional<std::string_view> QueueStateText(std::uint16_t state) {
  switch (static_cast<QueueState>(state)) {
    case QueueState::Full: return kQueueFullText;
    case QueueState::Empty: return kQueueEmptyText;
    case QueueState::LackingData: return kQueueLackingText;
    case QueueState::Normal: return kQueueNormalText;
    default: return std::nullopt;
  }
}

std::string UndeterminedReason(std::uint8_t address, PointWrite write) {
  const std::string drive = "drive " + std::to_string(address);
  if (write == PointWrite::QueueMoved) {
    return "the queue of " + drive +
           " is not where the host's writes put it (cleared, or the drive restarted)";
  }
  return drive + " stopped answering before it showed whether it took the last point";
}

std::optional<PairValues> ReadQueueEnds(DriveLink& link, std::uint8_t address, QueueTrack& track,
                                        PointWrite& failure) {
  failure = PointWrite::Taken;
  const std::uint64_t clears = link.QueueClears(address);
  if (!track.tail || track.queueClears != clears) {
    const auto ends = link.ReadPair(address, reg::kQueueHead, reg::kQueueTail);
    if (!ends) {
      if (link.PortLost()) failure = PointWrite::PortLost;
      return std::nullopt;
    }
    if (ends->first >= kQueueSlots || ends->second >= kQueueSlots) return std::nullopt;
    Learn(track, *ends, clears);
    return ends;
  }
  if (track.doubt) {
    // Only a settled queue can be read as the host expects it.
    failure = Settle(link, address, track);
    if (failure != PointWrite::Taken && failure != PointWrite::NotTaken) return std::nullopt;
    failure = PointWrite::Taken;
  }
  const auto ends = ReadExpectedEnds(link, address, track);
  if (!ends) {
    if (link.PortLost()) {
      failure = PointWrite::PortLost;
    } else if (link.LastFailure() == LinkFailure::Unexpected &&
               ++track.strangeReads >= kStrangeReadings) {
      failure = PointWrite::QueueMoved;
    }
    return std::nullopt;
  }
  track.strangeReads = 0;
  track.head = ends->first;
  return ends;
}

PointWrite WritePoint(DriveLink& link, std::uint8_t address, int writeMode, std::int32_t position,
                      std::int32_t speed, QueueTrack& track) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    if (attempt > 0 && link.CancelRequested()) return PointWrite::NotTaken;
    bool positionRefused = false;
    if (SendPointOnce(link, address, writeMode, position, speed, positionRefused)) {
      track.tail = Next(*track.tail);
      ++track.written;
      return PointWrite::Taken;
    }
    if (link.PortLost()) return PointWrite::PortLost;
    // Without its 0x7C the 0x7D was never sent: nothing of this point can be queued.
    if (positionRefused) continue;
    track.doubt = true;
    track.notTakenSeen = 0;
    track.doubtSince = Clock::now();
    const PointWrite settled = Settle(link, address, track);
    if (settled != PointWrite::NotTaken) return settled;
  }
  return PointWrite::NotTaken;
}

FeedStepResult FeedStep(DriveLink& link, std::uint8_t address,
                        std::span<const std::int32_t> positions,
                        std::span<const std::int32_t> speeds, FeederState& state) {
  FeedStepResult result;
  if (!SettleLeftDoubt(link, address, positions, speeds, state, result)) return result;

  // Whether the read was answered is not examined: an unanswered read leaves the words as sent
  // (312), which the rules below then treat like any other value.
  std::uint16_t stateWord = reg::kQueueState, stateWord2 = reg::kQueueState;
  result.stateAnswered = link.Transact(code::kReadPair, stateWord, address, stateWord2);
  result.portLost = link.PortLost();
  result.queueState = stateWord;
  if (static_cast<QueueState>(stateWord) == QueueState::Full) {
    result.statusText = std::string(kQueueFullText);
    result.noRoom = true;
    return result;
  }
  if (const auto text = QueueStateText(stateWord)) result.statusText = std::string(*text);

  PointWrite failure = PointWrite::Taken;
  const auto ends = ReadQueueEnds(link, address, state.track, failure);
  // Unanswered, head and tail keep the words sent.
  state.head = ends ? ends->first : reg::kQueueHead;
  state.tail = ends ? ends->second : reg::kQueueTail;
  result.pointsWaiting = QueuedPoints(state.head, state.tail);
  if (failure != PointWrite::Taken) {
    MarkFailure(result, failure, address);
    return result;
  }

  // Plain comparison, no wrap at 128: head 0 with tail 127 still sends (the state read above
  // stops a full queue first).
  result.noRoom = state.tail + 1 == state.head;
  if (state.streaming && !result.noRoom && state.budget != 0) {
    const auto count = static_cast<std::int64_t>(PointCount(positions, speeds));
    if (count == 0) return result;
    if (state.nextIndex >= count || state.nextIndex < 0) state.nextIndex = 0;
    const auto i = static_cast<std::size_t>(state.nextIndex);
    result.sentPosition = positions[i];
    result.sentSpeed = speeds[i];
    // Without an answered reading the host does not know the tail the point would go to, so
    // it could not tell whether a point whose answer is lost arrived: it waits for a tick.
    if (!ends) return result;
    const PointWrite write =
        WritePoint(link, address, state.queueWriteMode, positions[i], speeds[i], state.track);
    result.cancelled = link.CancelRequested();
    if (write != PointWrite::Taken) {
      MarkFailure(result, write, address);
      return result;
    }
    state.tail = *state.track.tail;
    CountSent(state, result, positions[i], speeds[i]);
    result.pointSent = true;
  }
  result.redraw = true;
  return result;
}

FeedStepResult FastFeedStep(DriveLink& link, std::uint8_t address,
                            std::span<const std::int32_t> positions,
                            std::span<const std::int32_t> speeds, FeederState& state) {
  FeedStepResult result;
  if (!state.streaming) return result;
  if (!SettleLeftDoubt(link, address, positions, speeds, state, result)) return result;
  const auto count = static_cast<std::int64_t>(PointCount(positions, speeds));

  PointWrite failure = PointWrite::Taken;
  const auto ends = ReadQueueEnds(link, address, state.track, failure);
  result.stateAnswered = ends.has_value();
  result.portLost = link.PortLost();
  if (failure != PointWrite::Taken) MarkFailure(result, failure, address);
  if (!ends) return result;
  state.lookedAt = Clock::now();
  state.head = ends->first;
  state.tail = ends->second;
  const int waiting = QueuedPoints(state.head, state.tail);
  result.pointsWaiting = waiting;
  // The ring keeps one slot free, so it holds 127 points: counting on the ring, never more.
  int free = kQueueSlots - 1 - waiting;
  result.noRoom = free <= 0;
  if (state.budget >= 0) free = static_cast<int>(std::min<std::int64_t>(free, state.budget));
  if (state.batchLimit > 0) free = std::min(free, state.batchLimit);
  if (count > 0) {
    for (int sent = 0; sent < free; ++sent) {
      // An emergency stop waits for no more than the point on the line.
      if (link.CancelRequested()) break;
      if (state.nextIndex >= count || state.nextIndex < 0) state.nextIndex = 0;
      const auto i = static_cast<std::size_t>(state.nextIndex);
      const PointWrite write =
          WritePoint(link, address, state.queueWriteMode, positions[i], speeds[i], state.track);
      if (write != PointWrite::Taken) {
        result.cancelled = link.CancelRequested();
        MarkFailure(result, write, address);
        break;
      }
      CountSent(state, result, positions[i], speeds[i]);
    }
    if (state.track.tail) state.tail = *state.track.tail;
  }
  result.pointSent = result.pointsSent > 0;
  result.redraw = true;
  return result;
}

bool FeedTickDue(FeedMode mode, const FeederState& state) {
  if (mode == FeedMode::Exact) return true;
  if (!state.streaming) return false;
  return Clock::now() >= state.nextCheck;
}

FeedStepResult PacedFeedStep(DriveLink& link, FeedMode mode, std::uint8_t address,
                             const SpeedPositionData& data, FeederState& state) {
  // The exact step runs at every tick, as written: it reads the queue itself each time.
  if (mode == FeedMode::Exact) return FeedStep(link, address, data, state);
  if (!FeedTickDue(mode, state)) {
    FeedStepResult skipped;
    skipped.skipped = true;
    return skipped;
  }
  const Clock::time_point now = Clock::now();
  if (!state.periodMs || now - state.periodReadAt > kPeriodMaxAge) {
    if (const auto period = link.ReadPair(address, reg::kQlxPeriod, reg::kQlxPeriod)) {
      state.periodMs = period->first;
    }
    state.periodReadAt = now;
  }
  const auto period = std::chrono::milliseconds(PeriodOf(state));
  FeedStepResult result = FastFeedStep(link, address, data.positions, data.speeds, state);
  if (result.stateAnswered) {
    // Free slots as of the look, less what the burst took. The drive has been draining since
    // the look, also while the burst went out, so the next look may well be due at once.
    const int free = kQueueSlots - 1 - QueuedPoints(state.head, state.tail);
    const int shortfall = std::max(0, kRefillBatch - free);
    state.nextCheck = state.lookedAt + period * shortfall;
  }
  return result;
}

}  // namespace qlx
