// Tracing a run: readings of a drive's position taken with the line's spare capacity while its
// queue is fed, each tied to the queue head the drive showed at the same instant, so that the
// point it was executing then is known.
//
// A reading is two register reads. The first asks for the queue head (310) and the low word of
// the position in one request, so both come from one instant of the drive; the second reads the
// whole position (high and low word) right after, which gives the first one its high word: the
// low words of the two differ by what the drive moved between them, far less than half of 16
// bits. The reading is timed on the host at the middle of the first exchange.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/comm/drive_link.h"
#include "console/run/queue_feeder.h"

namespace qlx {

// The position a reading takes: the actual one, or the set position (where a run's points
// start from in relative motion).
enum class TraceQuantity { ActualPosition, SetPosition };

struct TraceReading {
  std::chrono::steady_clock::time_point takenAt;
  int head = 0;  // register 310 at that instant
  TraceQuantity quantity = TraceQuantity::ActualPosition;
  std::int64_t position = 0;  // pulses
  // The queue's tail and the points the run had written into it when the reading was taken,
  // when the host knew them for certain (no point in doubt, no write under way): with the head
  // they tell how many of the run's points the drive has taken, whatever the time since the
  // last reading.
  std::optional<int> tail;
  std::uint64_t written = 0;
};

// The queue as a traced run found it before its first point.
struct TraceStart {
  std::chrono::steady_clock::time_point at;
  int head = 0;
  int pointsAhead = 0;  // points of an earlier stream still queued before this one's
};

// What a run hands its readings to.
class RunTracer {
 public:
  virtual ~RunTracer() = default;
  virtual void Begin(const TraceStart& start) = 0;
  virtual bool Begun() const = 0;
  // A reading; returns the quantity the next one should take.
  virtual TraceQuantity Take(const TraceReading& reading) = 0;
  // Asked after the feed sent its last point (`sent` points in all), between readings: true
  // once the readings since show the drive at rest after that point, so the run can end.
  virtual bool Settled(std::uint64_t sent) = 0;
  // The run stopped the drive's motion at `at` (readings after it show the settling only).
  virtual void Stopped(std::chrono::steady_clock::time_point at) = 0;
};

// Takes trace readings of one drive and keeps what one costs on the line.
class TraceReader {
 public:
  // Nothing when either read went unanswered (or the head was no slot of the queue).
  std::optional<TraceReading> Read(DriveLink& link, std::uint8_t address, TraceQuantity quantity);
  // How long a reading took lately (an estimate before the first).
  std::chrono::steady_clock::duration Cost() const { return cost_; }
  std::uint64_t Readings() const { return readings_; }

 private:
  // Learned from the first reading on; a first guess that lets the first one be taken.
  std::chrono::steady_clock::duration cost_ = std::chrono::milliseconds(1);
  // The first read alone, when it went out once: where the middle of a retried one lies.
  std::chrono::steady_clock::duration exchange_ = std::chrono::milliseconds(2);
  std::uint64_t readings_ = 0;
};

// When readings may go between a feed's exchanges without starving it.
//
// Fast feed needs the line only once its queue can have room: a reading that is done before
// then costs it nothing. While the queue holds plenty (kTraceReserve points, and their time
// several readings long) and the feed needs at most half of the line, the feed's bursts are cut
// short (kTraceBatch points, at one look at the queue each) so that readings come between them
// too. The head must be read at least once
// every 127 points to be counted across the ring's wraps: a reading more than kTraceMostPeriods
// periods after the last one is due whatever the feed needs.
inline constexpr int kTraceBatch = 8;
inline constexpr int kTraceReserve = 32;
inline constexpr int kTraceMostPeriods = 48;

// The drive's QLX period as the feed last read it (1 ms when it has not).
std::chrono::steady_clock::duration FeedPeriod(const FeederState& state);

// Points the drive has yet to execute as far as the feed can tell: the queue at its last look
// and the points sent since, less one a period since the look.
int QueueReserve(const FeederState& state, std::chrono::steady_clock::time_point now);

// The feed leaves the line room for readings between its bursts: it needs at most half of the
// line's time, counting `exchangesPerPoint` exchanges a point (1 for 0x7A, 2 for 0x7C + 0x7D)
// at the exchange time a reading of `cost` (two exchanges) shows. A feed that needs more gets
// its bursts whole, and readings only where it leaves the line idle.
bool FeedLeavesRoom(const FeederState& state, int exchangesPerPoint,
                    std::chrono::steady_clock::duration cost);

// The share of the line's time a feed needs, counted as FeedLeavesRoom counts it: drives
// streamed together share one line, and it is their sum that must leave room.
double FeedLineShare(const FeederState& state, int exchangesPerPoint,
                     std::chrono::steady_clock::duration cost);

// The queue holds plenty and the feed leaves room: a reading between two bursts, each cut to
// kTraceBatch, is harmless.
bool ReserveAllowsReading(const FeederState& state, int exchangesPerPoint,
                          std::chrono::steady_clock::duration cost,
                          std::chrono::steady_clock::time_point now);

// A reading of `cost` now leaves fast feed its line: it needs it no sooner than the reading is
// done. The exact step reads every tick and is never left alone, except by ReadingOverdue.
bool ReadingFitsFeed(FeedMode mode, const FeederState& state,
                     std::chrono::steady_clock::duration cost,
                     std::chrono::steady_clock::time_point now);

// The head went unread for kTraceMostPeriods periods.
bool ReadingOverdue(const FeederState& state, std::chrono::steady_clock::time_point lastReading,
                    std::chrono::steady_clock::time_point now);

}  // namespace qlx
