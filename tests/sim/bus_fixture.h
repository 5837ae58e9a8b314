// A bus served in-process for the protocol tests, with a fast line and fast flash; the host
// talks to it through libkolvane.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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
    if (!logPath_.empty()) std::filesystem::remove(logPath_);
  }

  // The options with a frame log of the test's own: what the bus did when, by its own clock.
  BusOptions Logged(BusOptions options) {
    logPath_ = (std::filesystem::temp_directory_path() /
                ("qlx_bus_test_" + std::to_string(::getpid()) + ".log"))
                   .string();
    options.logPath = logPath_;
    return options;
  }
  // Seconds from the first frame the bus heard to the first it sent, by its log.
  double FirstAnswerAfter() const {
    double heard = -1, sent = -1;
    std::ifstream log(sim_->FrameLogBeingWritten());
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      double seconds = 0;
      std::string direction;
      if (!(fields >> seconds >> direction)) continue;
      if (direction == "RX" && heard < 0) heard = seconds;
      if (direction == "TX" && sent < 0) sent = seconds;
    }
    return heard < 0 || sent < 0 ? -1 : sent - heard;
  }

  bool WaitFor(const std::function<bool()>& condition) {
    return sim_->WaitFor(condition, qlx::test::kHangLimit);
  }

  std::unique_ptr<DriveSim> sim_;
  std::unique_ptr<LinkHost> host_;
  std::string logPath_;
};

}  // namespace qlx::sim::test
