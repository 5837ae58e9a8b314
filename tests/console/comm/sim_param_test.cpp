// The parameter table against the virtual drive bus.
#include <gtest/gtest.h>

#include "sim/drivesim.h"

#include "console/comm/drive_link.h"
#include "console/comm/param_table.h"
#include "tests/console/comm/host_link.h"

namespace qlx {
namespace {

TEST(SimParamTable, ConnectToAnXorDriveThenUpdateAndReadBack) {
  sim::BusOptions options;
  options.stations = {{2, sim::kCheckXor}};
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  sim::DriveSim bus(options);
  bus.Start();
  test::HostLink unused("/nonexistent");  // library ready, no port open
  ParamTexts texts;
  // The table talks through the link of a HostLink that opened no port, addressed to station 2
  // like the simulated one; Connect opens whatever the port cell names, here the simulator's slave
  // side.
  ParamTable model(unused.Link(), texts, 2);
  model.SetCell(param_row::kPort, bus.SlavePath());
  model.SetCell(param_row::kBaudRate, "115200");
  ParamActionResult result = model.Connect();
  // Connecting to a station that checks frames by XOR must leave the link in check mode 1.
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(unused.Link().CheckMode(), 1);

  const std::pair<int, const char*> cells[] = {{param_row::kBaudRate, "57600"},
                                               {param_row::kOperationMode, "脉冲方向模式"},
                                               {param_row::kControlMode, "电流"},
                                               {param_row::kPlanningMode, "QLX模式"},
                                               {param_row::kQlxPeriod, "4"},
                                               {param_row::kAlarmLimit, "12"},
                                               {param_row::kRunMode, "内置正弦曲线"},
                                               {param_row::kStartStop, "停止"},
                                               {param_row::kSineAmplitude, "-123456"},
                                               {param_row::kSinePeriod, "750"},
                                               {param_row::kRunCount, "3"},
                                               {param_row::kFlashRunInterval, "2"},
                                               {param_row::kFilter, "6"}};
  // Every writable row gets a text; Update parses each one and writes it to the drive.
  for (auto [row, text] : cells) model.SetCell(row, text);
  result = model.Update();
  ASSERT_TRUE(result.ok) << result.failure;

  // Each row lands in its own register, and a signed 32-bit value takes two, high word first:
  // -123456 is 0xFFFE1DC0, so 317 holds 0xFFFE and 318 holds 0x1DC0.
  const std::pair<std::uint16_t, std::uint16_t> registers[] = {
      {12, 3},  {36, 1},       {37, 0},       {87, 2},    {313, 4}, {314, 12}, {315, 2},
      {316, 0}, {317, 0xFFFE}, {318, 0x1DC0}, {319, 750}, {320, 3}, {322, 2},  {321, 6}};
  for (auto [reg, value] : registers) {
    EXPECT_EQ(bus.ReadRegister(2, reg), value) << "register " << reg;
  }

  // Blanking the cells forces ReadOnce to refill every row from the drive, so matching texts show
  // each value survives the round trip, the signed amplitude and the choice texts included.
  for (auto [row, text] : cells) model.SetCell(row, "");
  ASSERT_TRUE(model.ReadOnce().ok);
  for (auto [row, text] : cells) EXPECT_EQ(model.Cell(row), text) << "row " << row;
}

}  // namespace
}  // namespace qlx
