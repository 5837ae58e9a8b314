/*
 * Takes timed position readings tied to the queue head, and judges when fast feed can spare the
 * line for them. Read keeps running estimates of one exchange and of a whole reading; the helpers
 * below weigh that cost against the FeederState's period and queue ends.
 */
#include "console/run/run_trace.h"

#include <algorithm>

#include "common/protocol/drive_protocol.h"
#include "console/comm/words.h"

namespace qlx {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::optional<TraceReading> TraceReader::Read(DriveLink& link, std::uint8_t address,
                                              TraceQuantity quantity) {
  const bool actual = quantity == TraceQuantity::ActualPosition;
  const std::uint16_t high = actual ? reg::kActualPositionHigh : reg::kSetPositionHigh;
  const std::uint16_t low = actual ? reg::kActualPositionLow : reg::kSetPositionLow;

  const std::uint64_t requestsBefore = link.Counters().requests;
  const Clock::time_point start = Clock::now();
  const auto first = link.ReadPair(address, reg::kQueueHead, low);
  const Clock::time_point end = Clock::now();
  // A head of kQueueSlots or more is no slot of the queue, so the whole reading is dropped.
  if (!first || first->first >= kQueueSlots) return std::nullopt;
  // Retried, the read's answer belongs to its last attempt, which ended at `end`.
  const bool once = link.Counters().requests - requestsBefore == 1;
  TraceReading reading;
  reading.quantity = quantity;
  reading.head = first->first;
  // Only a single-attempt exchange refreshes exchange_ and is timed at its own middle; after
  // retries the middle is put half an exchange_ before end.
  if (once) {
    exchange_ = end - start;
    reading.takenAt = start + (end - start) / 2;
  } else {
    reading.takenAt = end - exchange_ / 2;
  }

  const auto whole = link.ReadPair(address, high, low);
  if (!whole) return std::nullopt;
  // Weights the newest cost a quarter, so 4 ms held and 8 ms new give 5 ms; retried readings leave
  // it unchanged.
  if (once) cost_ = (3 * cost_ + (Clock::now() - start)) / 4;
  // The first read's low word, placed by the whole position read a moment later.
  const auto moved =
      static_cast<std::int16_t>(static_cast<std::uint16_t>(first->second - whole->second));
  // Subtracting as uint16 and then reading as int16 keeps a wrap right: first low 0xFFFE and whole
  // low 0x0001 give moved -3, three below the whole position.
  reading.position = static_cast<std::int64_t>(JoinWords(whole->first, whole->second)) + moved;
  ++readings_;
  return reading;
}

std::chrono::steady_clock::duration FeedPeriod(const FeederState& state) {
  // A missing period, or one under 1 ms, counts as 1 ms, so no division below is by zero.
  return std::chrono::milliseconds(std::max(1, state.periodMs.value_or(1)));
}

int QueueReserve(const FeederState& state, Clock::time_point now) {
  const auto drained = (now - state.lookedAt) / FeedPeriod(state);
  return QueuedPoints(state.head, state.tail) - static_cast<int>(drained);
}

// cost / 2 is one exchange: at a cost of 2 ms and two exchanges a point, the period must be at
// least 4 ms.
bool FeedLeavesRoom(const FeederState& state, int exchangesPerPoint, Clock::duration cost) {
  // A reading is two exchanges.
  return 2 * exchangesPerPoint * (cost / 2) <= FeedPeriod(state);
}

double FeedLineShare(const FeederState& state, int exchangesPerPoint, Clock::duration cost) {
  const std::chrono::duration<double> exchange = cost / 2;
  return exchangesPerPoint * exchange / std::chrono::duration<double>(FeedPeriod(state));
}

bool ReserveAllowsReading(const FeederState& state, int exchangesPerPoint, Clock::duration cost,
                          Clock::time_point now) {
  constexpr int kReadings = 8;
  if (!FeedLeavesRoom(state, exchangesPerPoint, cost)) return false;
  const int reserve = QueueReserve(state, now);
  return reserve >= kTraceReserve && reserve * FeedPeriod(state) >= kReadings * cost;
}

bool ReadingFitsFeed(FeedMode mode, const FeederState& state, Clock::duration cost,
                     Clock::time_point now) {
  if (mode != FeedMode::Fast) return false;
  // A stopped feed leaves the line free; a streaming one needs the line back at nextCheck.
  return !state.streaming || now + cost <= state.nextCheck;
}

bool ReadingOverdue(const FeederState& state, Clock::time_point lastReading,
                    Clock::time_point now) {
  return now - lastReading >= kTraceMostPeriods * FeedPeriod(state);
}

}  // namespace qlx
