/*
 * A ring buffer of points: Push writes at tail, Pop reads at head, and both advance modulo the
 * slot count. State classifies how full the ring is, given whether motion runs and the alarm
 * limit.
 */
#include "sim/point_queue.h"

namespace qlx::sim {

bool PointQueue::Push(const QueuedPoint& point) {
  if (Full()) return false;
  slots_[static_cast<std::size_t>(tail_)] = point;
  tail_ = (tail_ + 1) % kQueueSlots;
  return true;
}

std::optional<QueuedPoint> PointQueue::Pop() {
  if (Empty()) return std::nullopt;
  const QueuedPoint point = slots_[static_cast<std::size_t>(head_)];
  head_ = (head_ + 1) % kQueueSlots;
  return point;
}

void PointQueue::Clear() {
  head_ = 0;
  tail_ = 0;
}

std::vector<QueuedPoint> PointQueue::Contents() const {
  std::vector<QueuedPoint> points;
  points.reserve(static_cast<std::size_t>(Count()));
  // Walks from head to tail, wrapping past the last slot, so the result is oldest first.
  for (int i = head_; i != tail_; i = (i + 1) % kQueueSlots) {
    points.push_back(slots_[static_cast<std::size_t>(i)]);
  }
  return points;
}

QueueState PointQueue::State(bool running, int alarmLimit) const {
  // Full is tested first, and LackingData applies only while running with some points queued.
  if (Full()) return QueueState::Full;
  if (Empty()) return QueueState::Empty;
  if (running && Count() < alarmLimit) return QueueState::LackingData;
  return QueueState::Normal;
}

}  // namespace qlx::sim
