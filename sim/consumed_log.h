// Record of the points a drive consumed, in order: the first and the last few kept in full,
// all of them folded into a running hash so long runs stay comparable with little memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/queued_point.h"

namespace qlx::sim {

class ConsumedLog {
 public:
  explicit ConsumedLog(std::size_t keepEachEnd = 1000) : keep_(keepEachEnd) {}

  void Add(const QueuedPoint& point);

  std::uint64_t Count() const { return count_; }
  // FNV-1a 64 over each point's position and speed as 32-bit little-endian values.
  std::uint64_t Hash() const { return hash_; }
  const std::vector<QueuedPoint>& First() const { return first_; }
  // The most recent points after the first ones (never overlapping them).
  std::vector<QueuedPoint> Last() const { return {last_.begin(), last_.end()}; }
  // Every point when nothing was left out, otherwise the first followed by the last ones.
  std::vector<QueuedPoint> Kept() const;
  bool Complete() const { return count_ == first_.size() + last_.size(); }

  static std::uint64_t HashOf(const std::vector<QueuedPoint>& points);

 private:
  std::size_t keep_;
  std::uint64_t count_ = 0;
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
  std::vector<QueuedPoint> first_;
  std::deque<QueuedPoint> last_;
};

}  // namespace qlx::sim
