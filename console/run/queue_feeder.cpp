#include "queue_feeder.h"

#include <algorithm>

#include "drive_codes.h"
#include "drive_transact.h"
#include "link_state.h"
#include "words.h"

namespace qlx {

std::optional<std::string_view> QueueStateText(std::uint16_t state) {
  switch (state) {
    case QueueStateValue::Full: return kQueueFullText;
    case QueueStateValue::Empty: return kQueueEmptyText;
    case QueueStateValue::LackingData: return kQueueLackingText;
    case QueueStateValue::Normal: return kQueueNormalText;
    default: return std::nullopt;
  }
}

std::string_view ToggleStreaming(std::string_view caption, FeederState& state) {
  if (caption == kStreamStartCaption) {
    state.streaming = true;
    return kStreamStopCaption;
  }
  state.streaming = false;
  return kStreamStartCaption;
}

bool QueuePointToDrive(std::uint8_t address, std::int32_t position, std::int32_t speed) {
  if (QueueWriteMode.load() == 2) {
    const WordPair words = SplitWords(position);
    std::uint16_t high = words.high, low = words.low;
    DriveTransact(Code::QueuePointPosition, high, address, low);  // its answer is not judged
    std::uint16_t speedWord = LowWord(speed), zero = 0;
    return DriveTransact(Code::QueuePointSpeed, speedWord, address, zero);
  }
  std::uint16_t positionWord = LowWord(position), speedWord = LowWord(speed);
  return DriveTransact(Code::QueuePoint, positionWord, address, speedWord);
}

FeedStepResult FeedStep(std::uint8_t address, std::span<const std::int32_t> positions,
                        std::span<const std::int32_t> speeds, FeederState& state) {
  FeedStepResult result;

  // Whether the reads were answered is not examined: an unanswered read leaves the words as
  // sent (312; 310 and 311), which the rules below then treat like any other value.
  std::uint16_t stateWord = Reg::QueueState, stateWord2 = Reg::QueueState;
  result.stateAnswered = DriveTransact(Code::ReadPair, stateWord, address, stateWord2);
  result.queueState = stateWord;
  if (stateWord == QueueStateValue::Full) {
    result.statusText = std::string(kQueueFullText);
    return result;
  }
  if (const auto text = QueueStateText(stateWord)) result.statusText = std::string(*text);

  std::uint16_t head = Reg::QueueHead, tail = Reg::QueueTail;
  DriveTransact(Code::ReadPair, head, address, tail);
  state.head = head;
  state.tail = tail;
  result.pointsWaiting = QueuedPoints(state.head, state.tail);

  // Plain comparison, no wrap at 128: head 0 with tail 127 still sends.
  if (state.streaming && state.tail + 1 != state.head) {
    // The reader keeps both lists equally long; the shorter one bounds the points anyway.
    const auto count = static_cast<std::int64_t>(std::min(positions.size(), speeds.size()));
    if (count == 0) return result;
    if (state.nextIndex >= count || state.nextIndex < 0) state.nextIndex = 0;
    const auto i = static_cast<std::size_t>(state.nextIndex);
    result.sentPosition = positions[i];
    result.sentSpeed = speeds[i];
    if (!QueuePointToDrive(address, positions[i], speeds[i])) return result;
    ++state.nextIndex;
    result.pointSent = true;
  }
  result.redraw = true;
  return result;
}

}  // namespace qlx
