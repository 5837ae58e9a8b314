// Keeping a drive's point queue filled from a trajectory, in two ways:
//  - the exact step, one point per tick: read the queue state (a full queue ends the tick),
//    head and tail, and when streaming and tail + 1 != head send the next point;
//  - fast feed: read head and tail once, send as many points back to back as the queue has free
//    slots (counted on the ring of 128), then read again on a later tick. The queue state is
//    left to the monitor.
// A point is never queued twice nor skipped. The queue's tail moves only with the host's writes,
// so once read the host knows it: every later read of head and tail must show that tail, which
// no late answer of an earlier read can (see AnswerLedger). A point write whose own answer did
// not come leaves the tail in doubt (the point went in, or not); the doubt is settled by such
// reads before anything else is sent, and only a point the drive did not take is sent again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/comm/drive_link.h"
#include "console/comm/translatable.h"
#include "console/run/speed_position_file.h"

namespace qlx {

inline constexpr std::string_view kStreamStartCaption =
    QT_TRANSLATE_NOOP("ConsoleText", "实时数据发送");
inline constexpr std::string_view kStreamStopCaption =
    QT_TRANSLATE_NOOP("ConsoleText", "实时数据停止");

// Status texts of the queue for register 312 values 0..3.
inline constexpr std::string_view kQueueFullText = QT_TRANSLATE_NOOP("ConsoleText", "队列满");
inline constexpr std::string_view kQueueEmptyText = QT_TRANSLATE_NOOP("ConsoleText", "队列空");
inline constexpr std::string_view kQueueLackingText =
    QT_TRANSLATE_NOOP("ConsoleText", "队列缺少数据");
inline constexpr std::string_view kQueueNormalText = QT_TRANSLATE_NOOP("ConsoleText", "队列正常");

// Text for a queue state, nothing for a value outside 0..3.
std::optional<std::string_view> QueueStateText(std::uint16_t state);

// What the host knows of a drive's queue from its own writes.
struct QueueTrack {
  std::optional<int> tail;  // where the host's writes put the tail; unknown until first read
  std::optional<int> head;  // the last head a read showed
  bool doubt = false;       // the last point's fate is open: the tail is `tail` or one more
  int notTakenSeen = 0;     // reads in a row that showed `tail` while in doubt
  int strangeReads = 0;     // answers in a row that put the tail elsewhere
  // When the point in doubt was written: answers due before then may still come late.
  std::chrono::steady_clock::time_point doubtSince{};
  // Points written since the tail was learned, and which learning this is: together they name
  // what a read may answer, so reads that expect the same are known as one question.
  std::uint64_t written = 0;
  std::uint64_t learned = 0;
  std::uint64_t queueClears = 0;  // the link's count of queue clears when the tail was learned
};

struct FeederState {
  bool streaming = false;      // while false a step only watches the queue
  int queueWriteMode = 1;      // 1 one 0x7A request per point, 2 the 0x7C + 0x7D pair
  std::int32_t nextIndex = 0;  // next point to send; wraps to 0 past the end of the lists
  std::int32_t head = 0;       // last read of register 310
  std::int32_t tail = 0;       // last read of register 311
  std::int64_t budget = -1;    // points still to send (a stream of a given length); -1 no limit
  int batchLimit = 0;          // most points one fast-feed tick sends; 0 as many as fit

  // Pacing: a tick before this time cannot find room yet and does nothing.
  std::chrono::steady_clock::time_point nextCheck{};
  // When fast feed last read head and tail; the drive drains from there at its QLX period.
  std::chrono::steady_clock::time_point lookedAt{};
  // The drive's QLX period (register 313), which says how fast the queue drains.
  std::optional<int> periodMs{};
  std::chrono::steady_clock::time_point periodReadAt{};

  QueueTrack track{};
};

struct FeedStepResult {
  bool skipped = false;                   // paced out: no exchange at all
  std::uint16_t queueState = 0;           // register 312 as the read left it (312 when unanswered)
  bool stateAnswered = false;             // the drive answered the first read of the step
  std::optional<std::string> statusText;  // queue status cell, when it changes
  std::optional<int> pointsWaiting;       // count cell
  std::optional<std::int32_t> sentPosition;  // sent-position cell (the last point sent)
  std::optional<std::int32_t> sentSpeed;     // sent-speed cell
  int pointsSent = 0;                        // points queued (nextIndex advanced by as many)
  bool pointSent = false;                    // pointsSent > 0
  bool noRoom = false;                       // the queue had no free slot
  bool redraw = false;                       // redraw the grid
  // The stream cannot go on safely: the drive fell silent while a point's fate was open, or its
  // queue is not where the host's writes put it. Holds the reason.
  std::optional<std::string> undetermined;
  bool portLost = false;   // the port failed under the link
  bool cancelled = false;  // an emergency stop cut the step short
};

// What became of one queue write.
enum class PointWrite {
  Taken,       // the drive has it: its answer came, or its tail moved on by one
  NotTaken,    // the tail says it did not arrive (after the retries); the same point goes next
  Open,        // its fate is still open (the drive fell silent, or a stop was asked for): the
               // track stays in doubt and the next tick settles it first
  QueueMoved,  // the queue's tail is not where the host's writes put it
  PortLost,
};

// Sends one point in queue write mode `writeMode` (1: 0x7A; 2: 0x7C with the full position then
// 0x7D with the speed) at the track's tail, which must be known and not in doubt. When its own
// answer does not come, the tail decides; a point the drive did not take is sent again, up to
// three times.
PointWrite WritePoint(DriveLink& link, std::uint8_t address, int writeMode, std::int32_t position,
                      std::int32_t speed, QueueTrack& track);

// Reads head and tail as the track expects them (learning the tail when it does not know it),
// settling a doubt first. Nothing when the reads brought no answer to rely on.
std::optional<PairValues> ReadQueueEnds(DriveLink& link, std::uint8_t address, QueueTrack& track,
                                        PointWrite& failure);

// Why a stream cannot go on, in words.
std::string UndeterminedReason(std::uint8_t address, PointWrite write);

// The exact step for the drive at `address`: reads the queue state (a full queue ends the step),
// head and tail, and when streaming and tail + 1 != head (no wrap at 128) sends the next point.
FeedStepResult FeedStep(DriveLink& link, std::uint8_t address,
                        std::span<const std::int32_t> positions,
                        std::span<const std::int32_t> speeds, FeederState& state);

// Fast feed for the drive at `address`: one read of head and tail, then as many points as the
// ring has free slots (127 - queued), back to back. Not streaming: nothing at all.
FeedStepResult FastFeedStep(DriveLink& link, std::uint8_t address,
                            std::span<const std::int32_t> positions,
                            std::span<const std::int32_t> speeds, FeederState& state);

// One tick of either way. The exact step runs at every tick. Fast feed is paced: a tick that
// cannot find room yet skips its exchanges; it looks again once the queue can have drained,
// counting from its last look at one point per QLX period, to a refill of 64 points (a look then
// costs under 2 % of the line), and reads the QLX period when it does not know it.
FeedStepResult PacedFeedStep(DriveLink& link, FeedMode mode, std::uint8_t address,
                             const SpeedPositionData& data, FeederState& state);

// True when a tick now would do exchanges (windows skip the probe a tick starts with otherwise).
bool FeedTickDue(FeedMode mode, const FeederState& state);

inline FeedStepResult FeedStep(DriveLink& link, std::uint8_t address, const SpeedPositionData& data,
                               FeederState& state) {
  return FeedStep(link, address, data.positions, data.speeds, state);
}

}  // namespace qlx
