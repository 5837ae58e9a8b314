// A 3D view that records what the window asks of it.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "console/axes/path3d_view.h"

namespace qlx::test {

struct ViewCall {
  enum Kind { kClear, kPoint, kRefresh } kind;
  double x = 0, y = 0, z = 0;
};

class RecordingView : public axes::Path3DView {
 public:
  explicit RecordingView(std::shared_ptr<std::vector<ViewCall>> calls)
      : calls_(std::move(calls)), widget_(new QWidget) {}
  QWidget* Widget() override { return widget_; }
  void Clear() override { calls_->push_back({ViewCall::kClear}); }
  void AddPoint(double x, double y, double z) override {
    calls_->push_back({ViewCall::kPoint, x, y, z});
  }
  void Refresh() override { calls_->push_back({ViewCall::kRefresh}); }

 private:
  std::shared_ptr<std::vector<ViewCall>> calls_;
  QWidget* widget_;  // placed in the window, which owns it then
};

}  // namespace qlx::test
