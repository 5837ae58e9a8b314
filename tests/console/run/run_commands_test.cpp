/*
 * Tests the console's run commands against a fake drive and a simulated bus: the run-state write,
 * the emergency stop guarded by a probe, and the monitor reads. FakeDrive keeps registers, records
 * every request and lets a hook silence or shape each reply. HostLink opens the console's
 * DriveLink on the fake's or the bus's path. Each test calls one console function, then checks
 * both what it returned and the frames the drive heard.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "sim/drivesim.h"

#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "console/run/monitor_values.h"
#include "console/run/run_state.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/patient_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

TEST(RunState, WritesRegister316OfTheStation) {
  FakeDrive drive(0, 4);
  HostLink link(drive.Path());
  const std::pair<RunState, int> cases[] = {
      {RunState::Run, 1}, {RunState::Pause, 2}, {RunState::Stop, 0}};
  for (auto [state, value] : cases) {
    // Each write must be acknowledged, and the value lands at station 4. Stop comes last, so the
    // register is left at 0.
    EXPECT_TRUE(WriteRunState(link.Link(), 4, state));
    EXPECT_EQ(drive.Get(316), value);
  }
}

TEST(EmergencyStop, SentOnlyWhenTheProbeIsAnswered) {
  // The hook reads this flag on every request, so setting it later changes the answers without
  // installing a new hook.
  std::atomic<bool> silent{true};
  FakeDrive drive;
  drive.SetHook([&silent](const kolvane::FrameFields&, std::size_t) {
    return silent ? Reply::Silent() : Reply::Default();
  });
  HostLink link(drive.Path());
  EXPECT_FALSE(EmergencyStop(link.Link(), 1));
  // Nothing answered since the port opened: the probe is asked again for the silence limit,
  // and the stop itself never goes out.
  for (const auto& r : drive.Requests()) EXPECT_EQ(r.code, code::kProbe);
  // At least three frames means the first probe plus its repeats went out before the call gave up.
  EXPECT_GE(drive.FrameCount(), 3u);

  silent = false;
  drive.ClearFrames();
  EXPECT_TRUE(EmergencyStop(link.Link(), 1));
  const auto requests = drive.Requests();
  // Once the probe is answered, exactly two requests go out: the probe and then the stop, checked
  // by its described form.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(test::Describe(requests[1]), "3B:0/0");

  drive.ClearFrames();
  EXPECT_TRUE(EmergencyStopAll(link.Link()));
  ASSERT_EQ(drive.FrameCount(), 1u);
  // The broadcast variant sends a single frame to address 255 and no probe ahead of it.
  EXPECT_EQ(drive.Requests()[0].address, 255);
}

TEST(MonitorValues, AssemblesSignedValuesAndStopsAtTheFirstSilence) {
  std::atomic<bool> actualSpeedSilent{false};
  FakeDrive drive;
  drive.Set(170, 0xFFFF);
  drive.Set(171, 0xFFFE);
  drive.Set(172, 1);
  drive.Set(173, 2);
  drive.Set(310, 5);
  drive.Set(311, 9);
  // Only the two speed reads are shaped here; every other request, including the register reads of
  // 170 to 173, 310 and 311, gets the default answer.
  drive.SetHook([&](const kolvane::FrameFields& request, std::size_t) {
    if (request.code == code::kReadSetSpeed) return Reply::Words(0, 12345);
    if (request.code == code::kReadActualSpeed) {
      return actualSpeedSilent ? Reply::Silent() : Reply::Words(0xFFFF, 0xFFF6);
    }
    return Reply::Default();
  });
  HostLink link(drive.Path());

  MonitorValues values = ReadMonitorValues(link.Link(), 1);
  ASSERT_TRUE(values.Complete());
  // Words are assembled high word first: 0xFFFF and 0xFFFE make 0xFFFFFFFE, which is -2 as a
  // signed value; 1 and 2 make 1 × 65536 + 2 = 65538.
  EXPECT_EQ(values.setPosition, -2);
  EXPECT_EQ(values.actualPosition, 65538);
  // A speed is its signed 32-bit word pair divided by 10: 12345 gives 1234.5, and 0xFFFF, 0xFFF6
  // is -10, which gives -1.0.
  EXPECT_DOUBLE_EQ(*values.setSpeed, 1234.5);
  EXPECT_DOUBLE_EQ(*values.actualSpeed, -1.0);
  EXPECT_EQ(values.queueHead, 5);
  EXPECT_EQ(values.queueTail, 9);
  // Channel 1 yields the actual position as a double; channel 4 yields no value.
  EXPECT_EQ(ChannelValue(values, 1), 65538.0);
  EXPECT_EQ(ChannelValue(values, 4), std::nullopt);

  actualSpeedSilent = true;
  values = ReadMonitorValues(link.Link(), 1);
  // The set speed is still read, but the silent actual-speed read ends the pass, so the queue head
  // after it is never filled.
  EXPECT_TRUE(values.setSpeed);
  EXPECT_FALSE(values.actualSpeed);
  EXPECT_FALSE(values.queueHead);
}

// The monitor tick of the windows: the probe goes to the session's drive address, the reads to
// the drive shown; the queue state only when fast feed leaves it to the monitor.
TEST(MonitorValues, ATickProbesOneStationAndReadsAnother) {
  sim::BusOptions options;
  options.stations = {{2, sim::kCheckCrc}, {5, sim::kCheckCrc}};
  // Zero baud and zero turnaround remove wire time, so only the request counts matter.
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  sim::DriveSim bus(options);
  bus.Start();
  HostLink link(bus.SlavePath());
  ASSERT_TRUE(link.Opened());
  const struct {
    std::uint8_t probed;
    FeedMode feed;
    bool answered;
    std::uint64_t probes, reads;  // requests heard by station 2 and by station 5
    bool queueState;
  } cases[] = {
      {2, FeedMode::Fast, true, 1, 6, true},
      {2, FeedMode::Exact, true, 1, 5, false},
      {7, FeedMode::Fast, false, 0, 0, false},
  };
  for (const auto& c : cases) {
    // The bus counters add up across cases, so each case compares differences.
    const std::uint64_t probesBefore = bus.Counters(2).requests;
    const std::uint64_t readsBefore = bus.Counters(5).requests;
    // A slow answer asked again would stand in the counts; the silent station keeps the
    // console's own time-outs.
    link.Link().SetTiming(c.answered ? test::PatientTiming() : LinkTiming{});
    const auto reading = ProbeAndReadMonitor(link.Link(), c.probed, 5, c.feed);
    ASSERT_EQ(reading.has_value(), c.answered) << int(c.probed);
    EXPECT_EQ(bus.Counters(2).requests - probesBefore, c.probes) << int(c.probed);
    EXPECT_EQ(bus.Counters(5).requests - readsBefore, c.reads) << int(c.probed);
    if (!reading) continue;
    EXPECT_TRUE(reading->values.Complete());
    EXPECT_EQ(reading->queueState.has_value(), c.queueState);
  }
}

}  // namespace
}  // namespace qlx
