#include "console/run/queue_feeder.h"

#include <algorithm>

#include "console/comm/drive_codes.h"
#include "console/comm/words.h"

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteAttempts = 3;
// Readings of the tail taken before the link gives up telling whether a point arrived.
constexpr int kTailReadings = 4;
// Fast feed reads the queue again once this many slots can be free. The queue holds 127 points,
// so a refill of 64 still leaves 63 periods of reserve when the look comes, and the looks cost
// under 2 % of the line: at a 2 ms period the drive needs 85 % of the line's points.
constexpr int kRefillBatch = 64;
// The QLX period is read again after this long, in case someone changed it.
constexpr auto kPeriodMaxAge = std::chrono::seconds(2);
// Without a known period, assume the fastest drive.
constexpr int kUnknownPeriodMs = 1;

// The tail as two consecutive answered readings agree on it. The tail moves only with the
// host's writes, so two equal readings are the drive's; a single one could be anything.
std::optional<int> ReadTailConfirmed(DriveLink& link, std::uint8_t address) {
  std::optional<int> last;
  for (int i = 0; i < kTailReadings; ++i) {
    // An emergency stop does not wait for the question to be settled.
    if (link.CancelRequested()) return std::nullopt;
    const auto ends = link.ReadPair(address, Reg::QueueHead, Reg::QueueTail);
    if (!ends) {
      if (link.PortLost()) return std::nullopt;
      last.reset();
      continue;
    }
    if (last && *last == ends->second) return last;
    last = ends->second;
  }
  return std::nullopt;
}

// One try of the point in the link's write mode; true when the drive answered its last request.
bool SendPointOnce(DriveLink& link, std::uint8_t address, std::int32_t position, std::int32_t speed,
                   bool& positionRefused) {
  positionRefused = false;
  if (link.QueueWriteMode() == 2) {
    const WordPair words = SplitWords(position);
    std::uint16_t high = words.high, low = words.low;
    // A drive keeps the last 0x7C position until a 0x7D takes it, so repeating it is harmless.
    if (!link.Transact(Code::QueuePointPosition, high, address, low)) {
      positionRefused = true;
      return false;
    }
    std::uint16_t speedWord = LowWord(speed), zero = 0;
    return link.Transact(Code::QueuePointSpeed, speedWord, address, zero);
  }
  std::uint16_t positionWord = LowWord(position), speedWord = LowWord(speed);
  return link.Transact(Code::QueuePoint, positionWord, address, speedWord);
}

std::span<const std::int32_t>::size_type PointCount(std::span<const std::int32_t> positions,
                                                    std::span<const std::int32_t> speeds) {
  // The reader keeps both lists equally long; the shorter one bounds the points anyway.
  return std::min(positions.size(), speeds.size());
}

void MarkFailure(FeedStepResult& result, PointWrite write, std::uint8_t address) {
  if (write == PointWrite::PortLost) {
    result.portLost = true;
  } else if (write == PointWrite::Undetermined) {
    result.undetermined = UndeterminedReason(address);
  }
}

int PeriodOf(const FeederState& state) {
  return std::max(1, state.periodMs.value_or(kUnknownPeriodMs));
}

}  // namespace

std::optional<std::string_view> QueueStateText(std::uint16_t state) {
  switch (state) {
    case QueueStateValue::Full: return kQueueFullText;
    case QueueStateValue::Empty: return kQueueEmptyText;
    case QueueStateValue::LackingData: return kQueueLackingText;
    case QueueStateValue::Normal: return kQueueNormalText;
    default: return std::nullopt;
  }
}

std::string UndeterminedReason(std::uint8_t address) {
  return "the link cannot tell whether drive " + std::to_string(address) +
         " took a point (no answer, and its queue tail could not be read twice alike)";
}

PointWrite WritePoint(DriveLink& link, std::uint8_t address, std::int32_t position,
                      std::int32_t speed, int& tail) {
  const int before = tail;
  const int after = (tail + 1) % kQueueSlots;
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    if (attempt > 0 && link.CancelRequested()) return PointWrite::NotTaken;
    bool positionRefused = false;
    if (SendPointOnce(link, address, position, speed, positionRefused)) {
      tail = after;
      return PointWrite::Taken;
    }
    if (link.PortLost()) return PointWrite::PortLost;
    // Without its 0x7C the drive cannot have queued anything of this point.
    if (positionRefused) continue;
    const std::optional<int> now = ReadTailConfirmed(link, address);
    if (!now) return link.PortLost() ? PointWrite::PortLost : PointWrite::Undetermined;
    if (*now == after) {
      tail = after;
      return PointWrite::Taken;
    }
    if (*now != before) return PointWrite::Undetermined;
  }
  return PointWrite::NotTaken;
}

FeedStepResult FeedStep(DriveLink& link, std::uint8_t address,
                        std::span<const std::int32_t> positions,
                        std::span<const std::int32_t> speeds, FeederState& state) {
  FeedStepResult result;

  // Whether the reads were answered is not examined: an unanswered read leaves the words as
  // sent (312; 310 and 311), which the rules below then treat like any other value.
  std::uint16_t stateWord = Reg::QueueState, stateWord2 = Reg::QueueState;
  result.stateAnswered = link.Transact(Code::ReadPair, stateWord, address, stateWord2);
  result.portLost = link.PortLost();
  result.queueState = stateWord;
  if (stateWord == QueueStateValue::Full) {
    result.statusText = std::string(kQueueFullText);
    result.noRoom = true;
    return result;
  }
  if (const auto text = QueueStateText(stateWord)) result.statusText = std::string(*text);

  std::uint16_t head = Reg::QueueHead, tail = Reg::QueueTail;
  const bool endsAnswered = link.Transact(Code::ReadPair, head, address, tail);
  state.head = head;
  state.tail = tail;
  result.pointsWaiting = QueuedPoints(state.head, state.tail);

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
    // The tail the drive reported is where this point goes; without an answered reading there
    // is nothing to check a lost answer against, so the point waits for the next tick.
    if (!endsAnswered) return result;
    int knownTail = state.tail;
    const PointWrite write = WritePoint(link, address, positions[i], speeds[i], knownTail);
    if (write != PointWrite::Taken) {
      MarkFailure(result, write, address);
      return result;
    }
    state.tail = knownTail;
    ++state.nextIndex;
    if (state.budget > 0) --state.budget;
    result.pointsSent = 1;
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
  const auto count = static_cast<std::int64_t>(PointCount(positions, speeds));

  const auto ends = link.ReadPair(address, Reg::QueueHead, Reg::QueueTail);
  result.stateAnswered = ends.has_value();
  result.portLost = link.PortLost();
  if (!ends) return result;
  state.lookedAt = Clock::now();
  state.head = ends->first % kQueueSlots;
  state.tail = ends->second % kQueueSlots;
  const int waiting = QueuedPoints(state.head, state.tail);
  result.pointsWaiting = waiting;
  // The ring keeps one slot free, so it holds 127 points: counting on the ring, never more.
  int free = kQueueSlots - 1 - waiting;
  result.noRoom = free <= 0;
  if (state.budget >= 0) free = static_cast<int>(std::min<std::int64_t>(free, state.budget));
  if (state.batchLimit > 0) free = std::min(free, state.batchLimit);
  if (count > 0) {
    int tail = state.tail;
    for (int sent = 0; sent < free; ++sent) {
      // An emergency stop waits for no more than the point on the line.
      if (link.CancelRequested()) break;
      if (state.nextIndex >= count || state.nextIndex < 0) state.nextIndex = 0;
      const auto i = static_cast<std::size_t>(state.nextIndex);
      const PointWrite write = WritePoint(link, address, positions[i], speeds[i], tail);
      if (write != PointWrite::Taken) {
        MarkFailure(result, write, address);
        break;
      }
      result.sentPosition = positions[i];
      result.sentSpeed = speeds[i];
      ++state.nextIndex;
      ++result.pointsSent;
      if (state.budget > 0) --state.budget;
    }
    state.tail = tail;
  }
  result.pointSent = result.pointsSent > 0;
  result.redraw = true;
  return result;
}

bool FeedTickDue(FeedMode mode, const FeederState& state) {
  if (mode == FeedMode::Fast && !state.streaming) return false;
  return Clock::now() >= state.nextCheck;
}

FeedStepResult PacedFeedStep(DriveLink& link, FeedMode mode, std::uint8_t address,
                             const SpeedPositionData& data, FeederState& state) {
  if (!FeedTickDue(mode, state)) {
    FeedStepResult skipped;
    skipped.skipped = true;
    return skipped;
  }
  const Clock::time_point now = Clock::now();
  if (state.streaming && (!state.periodMs || now - state.periodReadAt > kPeriodMaxAge)) {
    if (const auto period = link.ReadPair(address, Reg::QlxPeriod, Reg::QlxPeriod)) {
      state.periodMs = period->first;
    }
    state.periodReadAt = now;
  }
  const auto period = std::chrono::milliseconds(PeriodOf(state));

  if (mode == FeedMode::Exact) {
    FeedStepResult result = FeedStep(link, address, data, state);
    // A queue without room drains one point per QLX period: no use looking sooner.
    state.nextCheck = result.noRoom ? Clock::now() + period : Clock::time_point{};
    return result;
  }
  FeedStepResult result = FastFeedStep(link, address, data.positions, data.speeds, state);
  if (result.stateAnswered) {
    // Free slots as of the look, less what the burst took. The drive has been draining since
    // the look, also while the burst went out, so the next look may well be due at once.
    const int free = kQueueSlots - 1 - QueuedPoints(state.head, state.tail);
    const int short_ = std::max(0, kRefillBatch - free);
    state.nextCheck = state.lookedAt + period * short_;
  }
  return result;
}

}  // namespace qlx
