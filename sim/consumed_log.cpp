/*
 * Each Add counts the point and folds its position and speed into the running hash, then keeps it
 * in full among the first keep_ points or, once those are full, in a window of the latest keep_.
 * HashOf applies the same fold to a list, so a complete Kept() can be checked against Hash().
 */
#include "sim/consumed_log.h"

namespace qlx::sim {
namespace {

// The four bytes go in low byte first, each XORed in and then multiplied by the FNV-1a 64 prime.
std::uint64_t Fold(std::uint64_t hash, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xFFU;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

std::uint64_t FoldPoint(std::uint64_t hash, const QueuedPoint& point) {
  hash = Fold(hash, static_cast<std::uint32_t>(point.position));
  return Fold(hash, static_cast<std::uint32_t>(point.speed));
}

}  // namespace

void ConsumedLog::Add(const QueuedPoint& point) {
  ++count_;
  hash_ = FoldPoint(hash_, point);
  if (first_.size() < keep_) {
    first_.push_back(point);
    return;
  }
  last_.push_back(point);
  // Example with keep_ 2 and points a to e: first_ holds a, b and last_ ends as d, e, with c left
  // out, so Complete() turns false.
  if (last_.size() > keep_) last_.pop_front();
}

std::vector<QueuedPoint> ConsumedLog::Kept() const {
  std::vector<QueuedPoint> points = first_;
  points.insert(points.end(), last_.begin(), last_.end());
  return points;
}

std::uint64_t ConsumedLog::HashOf(const std::vector<QueuedPoint>& points) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const QueuedPoint& point : points) hash = FoldPoint(hash, point);
  return hash;
}

}  // namespace qlx::sim
