/*
 * Checks that each head reading is a slot 0..127 and adds the forward distance from the previous
 * reading to a running total, from which Update reports the executing point.
 */
#include "console/analysis/queue_head_counter.h"

#include <stdexcept>
#include <string>

#include "common/protocol/drive_protocol.h"

namespace qlx::analysis {
namespace {

void CheckSlot(int head) {
  if (head < 0 || head >= kQueueSlots) {
    throw std::out_of_range("queue head " + std::to_string(head) + " is not a slot 0..127");
  }
}

}  // namespace

QueueHeadCounter::QueueHeadCounter(int head, int pointsAhead)
    : head_(head), pointsAhead_(pointsAhead) {
  CheckSlot(head);
  if (pointsAhead < 0 || pointsAhead >= kQueueSlots) {
    throw std::out_of_range("points ahead " + std::to_string(pointsAhead) + " is not 0..127");
  }
}

std::int64_t QueueHeadCounter::Update(int head) {
  // The check comes first, so a bad reading throws before advanced_ or head_ change; e.g. head_
  // 126 then head 2 advances (2 - 126 + 128) % 128 = 4 slots.
  CheckSlot(head);
  // The head only moves forward, so a smaller value means it wrapped.
  advanced_ += (head - head_ + kQueueSlots) % kQueueSlots;
  head_ = head;
  return ExecutingPoint();
}

}  // namespace qlx::analysis
