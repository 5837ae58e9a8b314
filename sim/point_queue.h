// The drive's ring of 128 point slots. Head is the next point to consume, tail the next free
// slot; one slot always stays free so that head == tail means empty.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "sim/queued_point.h"

namespace qlx::sim {

class PointQueue {
 public:
  static constexpr int kCapacity = kQueueSlots - 1;

  int Head() const { return head_; }
  int Tail() const { return tail_; }
  int Count() const { return (tail_ - head_ + kQueueSlots) % kQueueSlots; }
  bool Empty() const { return head_ == tail_; }
  bool Full() const { return Count() == kCapacity; }

  // False when the queue is full; the point is then lost.
  bool Push(const QueuedPoint& point);
  std::optional<QueuedPoint> Pop();
  void Clear();

  // Oldest first.
  std::vector<QueuedPoint> Contents() const;

  // running: QLX real-time motion is on; alarmLimit: fewer queued points than this is "lacking".
  QueueState State(bool running, int alarmLimit) const;

 private:
  std::array<QueuedPoint, kQueueSlots> slots_{};
  int head_ = 0;
  int tail_ = 0;
};

}  // namespace qlx::sim
