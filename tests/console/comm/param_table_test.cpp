#include <gtest/gtest.h>

#include <kolvane.h>

#include "drive_codes.h"
#include "fake_drive.h"
#include "host_link.h"
#include "param_table.h"
#include "param_texts.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

std::vector<std::pair<int, int>> ReadPairsSent(const FakeDrive& drive) {
  std::vector<std::pair<int, int>> pairs;
  for (const auto& r : drive.Requests()) {
    if (r.code == Code::ReadPair) pairs.emplace_back(r.word1, r.word2);
  }
  return pairs;
}

std::vector<std::pair<int, int>> WritesSent(const FakeDrive& drive) {
  std::vector<std::pair<int, int>> writes;
  for (const auto& r : drive.Requests()) {
    if (r.code == Code::WriteRegister) writes.emplace_back(r.word1, r.word2);
  }
  return writes;
}

void FillCells(ParamTableModel& model, const std::string& text) {
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    if (row != ParamRow::DriveAddress) model.SetCell(row, text);
  }
}

TEST(ParamTable, ReadOnceShowsEveryValueInPairOrder) {
  FakeDrive drive;
  const std::pair<std::uint16_t, std::uint16_t> registers[] = {
      {12, 4}, {36, 7}, {37, 2}, {87, 3}, {313, 10}, {314, 65535}, {315, 3}, {316, 2},
      {317, 0xFFFF}, {318, 0xFFFF}, {319, 1000}, {320, 5}, {322, 2}, {311, 17}, {312, 3},
      {40, 1}, {321, 9}};
  for (auto [reg, value] : registers) drive.Set(reg, value);
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());

  const ParamActionResult result = model.ReadOnce();
  EXPECT_TRUE(result.ok) << result.failure;
  const std::pair<int, const char*> expected[] = {
      {2, "115200"}, {3, "网络模式"}, {4, "位置"},   {5, "PT模式"},  {6, "10"},
      {7, "65535"},  {8, "实时数据"}, {9, "暂停"},   {10, "-1"},     {11, "1000"},
      {12, "5"},     {13, "2"},       {14, "17"},    {15, "状态正常"}, {17, "9"}};
  for (auto [row, text] : expected) EXPECT_EQ(model.Cell(row), text) << "row " << row;
  EXPECT_EQ(result.status, (std::vector<StatusText>{{4, "实时数据", kLightGrey}}));
  EXPECT_TRUE(result.redrawGrid);
  EXPECT_TRUE(link.Link().MotorEnabled());
  EXPECT_EQ(model.EnableCaption(), "电机释放");
  EXPECT_EQ(ReadPairsSent(drive), (std::vector<std::pair<int, int>>{
                                      {12, 36}, {37, 87}, {313, 314}, {315, 316}, {317, 318},
                                      {319, 320}, {322, 311}, {312, 312}, {40, 41}, {321, 21}}));
  EXPECT_TRUE(ParamText(2).empty()) << "read once does not keep the shown texts";
}

TEST(ParamTable, ReadOnceStopsAtTheFirstUnansweredPair) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == Code::ReadPair && request.word1 == 313 ? Reply::Silent()
                                                                   : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  FillCells(model, "old");

  const ParamActionResult result = model.ReadOnce();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("313"), std::string::npos);
  for (int row = 2; row <= 5; ++row) EXPECT_NE(model.Cell(row), "old") << "row " << row;
  for (int row = 6; row <= 17; ++row) {
    if (row != ParamRow::DriveAddress) {
      EXPECT_EQ(model.Cell(row), "old") << "row " << row;
    }
  }
  EXPECT_EQ(ReadPairsSent(drive),
            (std::vector<std::pair<int, int>>{{12, 36}, {37, 87}, {313, 314}, {313, 314}, {313, 314}}));
}

TEST(ParamTable, UpdateWritesWhatTheRowsSayInOrder) {
  FakeDrive drive(0, 7);
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  const std::pair<int, const char*> cells[] = {
      {2, ""},          {3, "模拟量模式"}, {4, "速度"}, {5, "S曲线"}, {6, " 7ms"},
      {7, "70000"},     {8, "内部FLASH"},  {9, "运行"}, {10, "-1"},   {11, "2000"},
      {12, "-1"},       {13, "3"},         {16, "7"},   {17, "12"}};
  for (auto [row, text] : cells) model.SetCell(row, text);

  const ParamActionResult result = model.Update();
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(link.Link().DriveAddress(), 7);
  EXPECT_EQ(result.status, (std::vector<StatusText>{{4, "内部FLASH", kLightGrey}}));
  const std::vector<std::pair<int, int>> expected{
      {12, 5},   {36, 2},      {37, 1},      {87, 1},    {313, 7},   {314, 4464}, {315, 1},
      {316, 1},  {317, 65535}, {318, 65535}, {319, 2000}, {320, 65535}, {322, 3},  {321, 12}};
  EXPECT_EQ(WritesSent(drive), expected);
  for (auto [reg, value] : expected) {
    EXPECT_EQ(drive.Get(static_cast<std::uint16_t>(reg)), value) << "register " << reg;
  }
  EXPECT_EQ(ParamText(10), "-1");

  // The amplitude reads back as it was typed.
  model.SetCell(10, "");
  ASSERT_TRUE(model.ReadOnce().ok);
  EXPECT_EQ(model.Cell(10), "-1");
}

TEST(ParamTable, UpdateStopsAtTheFirstRefusedWrite) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == Code::WriteRegister && request.word1 == 313 ? Reply::Words(313, 0)
                                                                        : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  FillCells(model, "5");

  const ParamActionResult result = model.Update();
  EXPECT_FALSE(result.ok);
  const auto writes = WritesSent(drive);
  ASSERT_EQ(writes.size(), 7u);  // four list registers, then 313 three times
  EXPECT_EQ(writes.back(), (std::pair<int, int>{313, 5}));
  EXPECT_EQ(drive.Get(314), 0);
}

TEST(ParamTable, ConnectFindsTheCheckModeReadsAndStartsTimersThenDisconnects) {
  FakeDrive drive(1);
  drive.Set(315, 2);
  drive.Set(12, 4);
  HostLink unused("/nonexistent");  // library ready, state reset, no port open
  ParamTableModel model(unused.Link());
  model.SetCell(1, drive.Path());
  model.SetCell(2, "115200");

  ParamActionResult result = model.PressConnect();
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(unused.Link().CheckMode(), 1);
  EXPECT_TRUE(unused.Link().Connected());
  EXPECT_EQ(model.ConnectCaption(), "断开");
  EXPECT_EQ(result.mainTimers, TimerAction::Start);
  ASSERT_GE(result.status.size(), 3u);
  EXPECT_EQ(result.status[0], (StatusText{1, "连接", kGreen}));
  EXPECT_EQ(result.status[1], (StatusText{5, "连接到驱动器", kLightGrey}));
  EXPECT_EQ(result.status[2], (StatusText{4, "内置正弦曲线", kLightGrey}));
  EXPECT_EQ(model.Cell(2), "115200");
  EXPECT_EQ(ParamText(1), drive.Path());

  result = model.PressConnect();
  EXPECT_EQ(model.ConnectCaption(), "连接");
  EXPECT_EQ(result.status, (std::vector<StatusText>{{1, "断开", kRed}}));
  EXPECT_EQ(result.mainTimers, TimerAction::Stop);
  EXPECT_FALSE(unused.Link().Connected());
  EXPECT_EQ(IsOpenCom(), 0);
}

TEST(ParamTable, ConnectFailuresSayWhy) {
  FakeDrive silent;
  silent.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  struct Case {
    std::string port;
    const char* message;
  };
  const Case cases[] = {{"", "打开串口失败，请检查配置或接线"},
                        {"/nonexistent/tty", "打开串口失败，请检查配置或接线"},
                        {silent.Path(), "与驱动器通讯失败"}};
  for (const Case& c : cases) {
    HostLink unused("/nonexistent");
    ParamTableModel model(unused.Link());
    model.SetCell(1, c.port);
    model.SetCell(2, "115200");
    const ParamActionResult result = model.PressConnect();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, (std::vector<StatusText>{{5, c.message, kLightGrey}, {1, "断开", kRed}}))
        << c.port;
    EXPECT_EQ(model.ConnectCaption(), "连接");
    EXPECT_EQ(IsOpenCom(), 0);
    EXPECT_EQ(result.mainTimers, TimerAction::None);
  }
}

TEST(ParamTable, EnableShowsTheNewStateWhateverTheCommandAnswers) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == Code::MotorEnable ? Reply::Silent() : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  ASSERT_EQ(model.EnableCaption(), "电机使能");

  ParamActionResult result = model.PressEnable();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(model.EnableCaption(), "电机释放");
  EXPECT_EQ(result.status, (std::vector<StatusText>{{3, "使能", kGreen}}));
  EXPECT_TRUE(link.Link().MotorEnabled());

  result = model.PressEnable();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(model.EnableCaption(), "电机使能");
  EXPECT_EQ(result.status, (std::vector<StatusText>{{3, "释放", kRed}}));
  EXPECT_EQ(drive.Requests().back().code, Code::MotorRelease);
}

TEST(ParamTable, ButtonsDoNothingWhenTheDriveIsSilent) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  const ParamActionResult result = model.PressEnable();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.status.empty());
  EXPECT_EQ(model.EnableCaption(), "电机使能");
  for (const auto& r : drive.Requests()) EXPECT_EQ(r.code, Code::Probe);
}

TEST(ParamTable, ClearFaultAndSaveToFlash) {
  FakeDrive drive;
  HostLink link(drive.Path());
  ParamTableModel model(link.Link());
  ParamActionResult result = model.ClearFault();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(drive.Get(52), 1);
  EXPECT_EQ(result.status, (std::vector<StatusText>{{5, "清除故障", kLightGrey}}));

  drive.ClearFrames();
  result = model.SaveToFlash();  // waits the drive's 3 s before reading its echo
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.status.empty());
  const auto requests = drive.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].code, Code::SaveToFlash);
}

}  // namespace
}  // namespace qlx
