// The drive's ring of 128 point slots. Head is the next point to consume, tail the next free
// slot; one slot always stays free so that head == tail means empty.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/queued_point.h"

namespace qlx::sim {

// Values of the queue state register.
enum class QueueState : std::uint16_t { Full = 0, Empty = 1, LackingData = 2, Normal = 3 };

class PointQueue {
 public:
  static constexpr int kSlots = 128;
  static constexpr int kCapacity = kSlots - 1;

  int Head() const { return head_; }
  int Tail() const { return tail_; }
  int Count() const { return (tail_ - head_ + kSlots) % kSlots; }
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
  std::array<QueuedPoint, kSlots> slots_{};
  int head_ = 0;
  int tail_ = 0;
};

}  // namespace qlx::sim
