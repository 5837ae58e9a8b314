// A bus served in-process for the protocol tests, with a fast line and fast flash; the host
// talks to it through libkolvane.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim/drivesim.h"
#include "tests/sim/link_host.h"
#include "tests/sim/test_host.h"
#include "tests/support/hang_limit.h"

namespace qlx::sim::test {

inline BusOptions FastBus(std::vector<StationConfig> stations = {{1, kCheckCrc}}) {
  BusOptions options;
  options.stations = std::move(stations);
  options.timing.baud = 0;
  options.timing.turnaround = Micros(0);
  options.eraseDelay = Millis(30);
  options.saveDelay = Millis(30);
  return options;
}

inline BusOptions WithFaults(const FaultOptions& faults,
                             std::vector<StationConfig> stations = {{1, kCheckCrc}}) {
  BusOptions options = FastBus(std::move(stations));
  options.faults = faults;
  return options;
}

class BusTest : public ::testing::Test {
 protected:
  void StartBus(const BusOptions& options, bool withHost = true) {
    sim_ = std::make_unique<DriveSim>(options);
    sim_->Start();
    if (withHost) host_ = std::make_unique<LinkHost>(sim_->SlavePath());
  }
  void TearDown() override {
    host_.reset();
    if (sim_) sim_->Stop();
  }

  bool WaitFor(const std::function<bool()>& condition) {
    return sim_->WaitFor(condition, qlx::test::kHangLimit);
  }

  std::unique_ptr<DriveSim> sim_;
  std::unique_ptr<LinkHost> host_;
};

}  // namespace qlx::sim::test
