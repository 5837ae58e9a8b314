// The latest actual positions of one axis for a plot. Before each reading round the oldest
// value goes when the history is full, and a value is appended only when its read succeeded:
// a failed read leaves the history one short until the next round fills it again.
#pragma once

#include <cstddef>
#include <deque>

namespace qlx::axes {

template <typename Value>
class PositionHistory {
 public:
  PositionHistory(std::size_t limit, std::size_t initialZeros)
      : limit_(limit), values_(initialZeros, Value{}) {}

  void MakeRoom() {
    if (values_.size() >= limit_) values_.pop_front();
  }
  void Append(Value value) { values_.push_back(value); }

  std::size_t Size() const { return values_.size(); }
  const Value& operator[](std::size_t i) const { return values_[i]; }
  const std::deque<Value>& Values() const { return values_; }

 private:
  std::size_t limit_;
  std::deque<Value> values_;
};

}  // namespace qlx::axes
