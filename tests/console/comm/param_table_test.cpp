/*
 * Tests ParamTable against a FakeDrive over a pseudo-terminal. The behaviours covered are reading
 * the whole table pair by pair and stopping at a silent pair, writing rows in order, refusing bad
 * texts before any traffic, connecting with a search for the check mode, naming why a port would
 * not open, and the enable, release, fault and flash buttons. Each test declares its drive, then
 * its HostLink, texts and table, so the table is destroyed before the link it was given. Outcomes
 * are checked through the drive's record of frames and registers.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <kolvane.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/protocol/drive_protocol.h"
#include "console/comm/param_table.h"
#include "console/comm/param_texts.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/console/comm/host_link.h"
#include "tests/support/file_access.h"
#include "tests/support/patient_link.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::HostLink;
using test::Reply;

// Lists read-pair requests in the order they were sent, retries included, so repeated attempts of
// one pair show up as repeated entries.
std::vector<std::pair<int, int>> ReadPairsSent(const FakeDrive& drive) {
  std::vector<std::pair<int, int>> pairs;
  for (const auto& r : drive.Requests()) {
    if (r.code == code::kReadPair) pairs.emplace_back(r.word1, r.word2);
  }
  return pairs;
}

// Lists write requests in the order they were sent; a write the link retried appears once per
// attempt.
std::vector<std::pair<int, int>> WritesSent(const FakeDrive& drive) {
  std::vector<std::pair<int, int>> writes;
  for (const auto& r : drive.Requests()) {
    if (r.code == code::kWriteRegister) writes.emplace_back(r.word1, r.word2);
  }
  return writes;
}

// Marks every row but the drive address with one text, so a later read shows which rows it
// overwrote.
void FillCells(ParamTable& model, const std::string& text) {
  for (int row = kFirstParamRow; row <= kLastParamRow; ++row) {
    if (row != param_row::kDriveAddress) model.SetCell(row, text);
  }
}

TEST(ParamTable, ReadOnceShowsEveryValueInPairOrder) {
  FakeDrive drive;
  // Registers 41 and 21 are read below but never set, so they answer 0.
  const std::pair<std::uint16_t, std::uint16_t> registers[] = {
      {12, 4},  {36, 7},   {37, 2},       {87, 3},       {313, 10},   {314, 65535},
      {315, 3}, {316, 2},  {317, 0xFFFF}, {318, 0xFFFF}, {319, 1000}, {320, 5},
      {322, 2}, {311, 17}, {312, 3},      {40, 1},       {321, 9}};
  for (auto [reg, value] : registers) drive.Set(reg, value);
  HostLink link(drive.Path());
  // The drive answers every request: on a busy machine its answer may come late, not never.
  link.Link().SetTiming(test::PatientTiming());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);

  const ParamActionResult result = model.ReadOnce();
  EXPECT_TRUE(result.ok) << result.failure;
  const std::pair<int, const char*> expected[] = {
      {2, "115200"}, {3, "网络模式"}, {4, "位置"}, {5, "PT模式"},    {6, "10"},
      {7, "65535"},  {8, "实时数据"}, {9, "暂停"}, {10, "-1"},       {11, "1000"},
      {12, "5"},     {13, "2"},       {14, "17"},  {15, "状态正常"}, {17, "9"}};
  // Row 10 joins registers 317 and 318 into one signed 32-bit value: 0xFFFF and 0xFFFF give
  // 0xFFFFFFFF, which is -1. Row 7 shows register 314 unsigned as 65535.
  for (auto [row, text] : expected) EXPECT_EQ(model.Cell(row), text) << "row " << row;
  EXPECT_EQ(result.runModeText, "实时数据");
  EXPECT_TRUE(result.redrawGrid);
  EXPECT_EQ(result.motorEnabled, true);
  // The pair {312, 312} reads a single register in both words of the request.
  EXPECT_EQ(ReadPairsSent(drive), (std::vector<std::pair<int, int>>{{12, 36},
                                                                    {37, 87},
                                                                    {313, 314},
                                                                    {315, 316},
                                                                    {317, 318},
                                                                    {319, 320},
                                                                    {322, 311},
                                                                    {312, 312},
                                                                    {40, 41},
                                                                    {321, 21}}));
  EXPECT_TRUE(texts.Text(2).empty()) << "read once does not keep the shown texts";
}

TEST(ParamTable, ReadOnceStopsAtTheFirstUnansweredPair) {
  FakeDrive drive;
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == code::kReadPair && request.word1 == 313 ? Reply::Silent()
                                                                   : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);
  FillCells(model, "old");

  const ParamActionResult result = model.ReadOnce();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("313"), std::string::npos);
  // Rows 2 to 5 come from the pairs {12,36} and {37,87}, which were answered before the silent
  // pair, so they changed.
  for (int row = 2; row <= 5; ++row) EXPECT_NE(model.Cell(row), "old") << "row " << row;
  for (int row = 6; row <= 17; ++row) {
    if (row != param_row::kDriveAddress) {
      EXPECT_EQ(model.Cell(row), "old") << "row " << row;
    }
  }
  // The drive answers everything else, so the link asks again until it has been silent for the
  // link's limit; no later pair goes out.
  const auto pairs = ReadPairsSent(drive);
  // Five is the two earlier pairs plus at least three attempts at {313,314}.
  ASSERT_GE(pairs.size(), 5u);
  EXPECT_EQ(pairs[0], (std::pair<int, int>{12, 36}));
  EXPECT_EQ(pairs[1], (std::pair<int, int>{37, 87}));
  for (std::size_t i = 2; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i], (std::pair<int, int>{313, 314})) << "request " << i;
  }
}

// Texts every written row takes.
const std::pair<int, const char*> kValidCells[] = {
    {2, "19200"}, {3, "模拟量模式"}, {4, "速度"}, {5, "S曲线"}, {6, " 7 "},
    {7, "65535"}, {8, "内部FLASH"},  {9, "运行"}, {10, "-1"},   {11, "2000"},
    {12, "0"},    {13, "+3"},        {16, "7"},   {17, "12"}};

// The texts include " 7 " with blanks, written as 313=7, and "+3", written as 322=3; row 10's "-1"
// is written as 65535 into both 317 and 318.
void FillValidCells(ParamTable& model) {
  for (auto [row, text] : kValidCells) model.SetCell(row, text);
}

TEST(ParamTable, UpdateWritesWhatTheRowsSayInOrder) {
  // The drive listens only as station 7 while the table starts at 1, so the registers it holds
  // afterwards show that the writes went to the address given by row 16.
  FakeDrive drive(0, 7);
  HostLink link(drive.Path());
  link.Link().SetTiming(test::PatientTiming());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);
  FillValidCells(model);

  const ParamActionResult result = model.Update();
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(model.DriveAddress(), 7);
  EXPECT_EQ(result.runModeText, "内部FLASH");
  // Rows 2 to 13 are written in row order and row 17 last as 321; row 16 sends no register write.
  const std::vector<std::pair<int, int>> expected{
      {12, 1},  {36, 2},      {37, 1},      {87, 1},     {313, 7}, {314, 65535}, {315, 1},
      {316, 1}, {317, 65535}, {318, 65535}, {319, 2000}, {320, 0}, {322, 3},     {321, 12}};
  EXPECT_EQ(WritesSent(drive), expected);
  for (auto [reg, value] : expected) {
    EXPECT_EQ(drive.Get(static_cast<std::uint16_t>(reg)), value) << "register " << reg;
  }
  EXPECT_EQ(texts.Text(10), "-1");

  // The amplitude reads back as it was typed.
  model.SetCell(10, "");
  ASSERT_TRUE(model.ReadOnce().ok);
  EXPECT_EQ(model.Cell(10), "-1");
}

// A text its row does not take (not a number, out of the register's range, not in the list,
// an address that is not one station) stops the update before anything reaches the line: the
// address, the kept texts and the drive stay as they were.
TEST(ParamTable, UpdateRefusesATextItsRowDoesNotTakeAndWritesNothing) {
  const std::pair<int, const char*> refused[] = {{6, "abc"},
                                                 {6, " 7ms"},
                                                 {6, ""},
                                                 {7, "70000"},
                                                 {12, "-1"},
                                                 {13, "1.5"},
                                                 {10, "2147483648"},
                                                 {10, "+-5"},
                                                 {17, "0x10"},
                                                 {2, ""},
                                                 {2, "12345"},
                                                 {8, "实时"},
                                                 {9, "5"},
                                                 {16, "0"},
                                                 {16, "256"},
                                                 {16, "-1"},
                                                 {16, "99999999999999999999"},
                                                 {16, "3abc"}};
  // Each text gets a fresh drive and table, so the frame count and the kept text apply to that one
  // case.
  for (auto [row, text] : refused) {
    FakeDrive drive(0, 7);
    HostLink link(drive.Path());
    ParamTexts texts;
    ParamTable model(link.Link(), texts, 7);
    FillValidCells(model);
    // "kept" shows that a refused update leaves the stored text alone.
    texts.Set(row, "kept");
    model.SetCell(row, text);

    // The refusal is known from the cell text alone, before Update runs.
    EXPECT_EQ(model.RefusedRow(), row) << "row " << row << " '" << text << "'";
    const ParamActionResult result = model.Update();
    EXPECT_FALSE(result.ok) << "row " << row << " '" << text << "'";
    EXPECT_EQ(result.refusedRow, row) << text;
    EXPECT_NE(result.failure.find(std::string(ParamRowInfoFor(row).key)), std::string::npos)
        << result.failure;
    // Not even a probe reaches the line.
    EXPECT_EQ(drive.FrameCount(), 0u) << "row " << row << " '" << text << "'";
    EXPECT_EQ(model.DriveAddress(), 7);
    EXPECT_EQ(texts.Text(row), "kept");
  }
}

TEST(ParamTable, UpdateStopsAtTheFirstRefusedWrite) {
  FakeDrive drive;
  // The drive echoes 0 for 313, so each attempt is a wrong echo. The address cell is set to 1 to
  // match this drive's station.
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == code::kWriteRegister && request.word1 == 313 ? Reply::Words(313, 0)
                                                                        : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);
  FillValidCells(model);
  model.SetCell(param_row::kDriveAddress, "1");

  const ParamActionResult result = model.Update();
  EXPECT_FALSE(result.ok);
  // All texts were valid; the failure came from the drive, so no row is named as refused.
  EXPECT_FALSE(result.refusedRow);
  const auto writes = WritesSent(drive);
  ASSERT_EQ(writes.size(), 7u);  // four list registers, then 313 three times
  EXPECT_EQ(writes.back(), (std::pair<int, int>{313, 7}));
  // Writing stopped at 313, so 314 keeps the 0 it was never given.
  EXPECT_EQ(drive.Get(314), 0);
}

TEST(ParamTable, ConnectFindsTheCheckModeAndReadsThenDisconnects) {
  // The drive answers only in check mode 1, so Connect must find that mode before it can read;
  // 315=2 shows as run mode "内置正弦曲线".
  FakeDrive drive(1);
  drive.Set(315, 2);
  drive.Set(12, 4);
  // A path that does not exist leaves this HostLink without an open port, so Connect opens the
  // port named in row 1 itself.
  HostLink unused("/nonexistent");  // library ready, state reset, no port open
  ParamTexts texts;
  ParamTable model(unused.Link(), texts, 1);
  model.SetCell(1, drive.Path());
  model.SetCell(2, "115200");

  ParamActionResult result = model.Connect();
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(unused.Link().CheckMode(), 1);
  EXPECT_EQ(result.link, LinkChange::Opened);
  EXPECT_TRUE(result.reachedEnd);
  EXPECT_EQ(result.runModeText, "内置正弦曲线");
  EXPECT_EQ(model.Cell(2), "115200");
  EXPECT_EQ(texts.Text(1), drive.Path());

  result = model.Disconnect();
  EXPECT_EQ(result.link, LinkChange::Closed);
  EXPECT_EQ(IsOpenCom(), 0);
}

TEST(ParamTable, ConnectFailuresSayWhy) {
  FakeDrive silent;
  silent.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  struct Case {
    std::string port;
    LinkChange link;
  };
  // The first two cases fail at opening; the silent drive opens but never answers. Every case must
  // leave no port open.
  const Case cases[] = {{"", LinkChange::OpenFailed},
                        {"/nonexistent/tty", LinkChange::OpenFailed},
                        {silent.Path(), LinkChange::DriveSilent}};
  for (const Case& c : cases) {
    HostLink unused("/nonexistent");
    ParamTexts texts;
    ParamTable model(unused.Link(), texts, 1);
    model.SetCell(1, c.port);
    model.SetCell(2, "115200");
    const ParamActionResult result = model.Connect();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.link, c.link) << c.port;
    EXPECT_FALSE(result.reachedEnd);
    EXPECT_EQ(IsOpenCom(), 0);
  }
}

// A cell holding only a blank connects at 115200, keeps that text and reports the row as changed.
TEST(ParamTable, AnEmptyBaudCellConnectsAt115200) {
  FakeDrive drive;
  HostLink unused("/nonexistent");
  ParamTexts texts;
  ParamTable model(unused.Link(), texts, 1);
  model.SetCell(param_row::kPort, drive.Path());
  model.SetCell(param_row::kBaudRate, " ");

  const ParamActionResult result = model.Connect();
  EXPECT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.link, LinkChange::Opened);
  EXPECT_EQ(texts.Text(param_row::kBaudRate), "115200");
  EXPECT_NE(std::find(result.changedRows.begin(), result.changedRows.end(), param_row::kBaudRate),
            result.changedRows.end());
  model.Disconnect();
}

// A TCP port of 127.0.0.1 that nobody listens on: one that was free a moment ago.
std::uint16_t UnusedTcpPort() {
  // Binding to port 0, as left by the zeroed address, lets the system choose a free port, and
  // getsockname reads it back. Closing the socket then leaves nobody listening on that port.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

// The written text stays; the result says why the port would not open, as the library tells it,
// and its failure line carries the library's own words.
TEST(ParamTable, ConnectTellsWhyThePortWouldNotOpen) {
  FakeDrive drive;
  // Each call builds its own table and checks that the open failed and left no port open.
  auto connect = [&](const std::string& port, const std::string& baud = "115200") {
    HostLink unused("/nonexistent");
    ParamTexts texts;
    ParamTable model(unused.Link(), texts, 1);
    model.SetCell(param_row::kPort, port);
    model.SetCell(param_row::kBaudRate, baud);
    const ParamActionResult result = model.Connect();
    EXPECT_FALSE(result.ok) << port;
    EXPECT_EQ(result.link, LinkChange::OpenFailed);
    EXPECT_EQ(IsOpenCom(), 0);
    return result;
  };

  // A regular file that exists but is not a serial device.
  const std::string file = ::testing::TempDir() + "param-table-not-a-port";
  { std::ofstream(file) << "x"; }
  const std::string refusing = "tcp://127.0.0.1:" + std::to_string(UnusedTcpPort());
  struct Case {
    std::string port;
    std::string baud;
    PortOpenProblem problem;
    std::string failure;
  };
  // Baud 12345 is the one case that opens a real pty but has line settings it does not take; the
  // 300-character name is past the system's limit for a file name.
  const Case cases[] = {
      {"/nonexistent/tty", "115200", PortOpenProblem::NoSuchDevice,
       "cannot open port '/nonexistent/tty' at 115200 baud: /nonexistent/tty: no such device"},
      {file, "115200", PortOpenProblem::NotSerialDevice, file + ": not a serial device"},
      {drive.Path(), "12345", PortOpenProblem::UnsupportedSetting,
       "does not take these line settings"},
      {"tcp://no-such-host.invalid:4000", "115200", PortOpenProblem::UnknownHost,
       "no-such-host.invalid:4000: unknown host"},
      {refusing, "115200", PortOpenProblem::Refused, "connection refused"},
      // Nothing a person can act on beyond the written text: the system's words only.
      {::testing::TempDir() + std::string(300, 'x'), "115200", PortOpenProblem::Other,
       "(File name too long)"},
      {"", "115200", PortOpenProblem::Other, "no port given"},
  };
  for (const Case& c : cases) {
    const ParamActionResult result = connect(c.port, c.baud);
    EXPECT_EQ(result.openProblem, c.problem) << c.port;
    EXPECT_NE(result.failure.find(c.failure), std::string::npos) << result.failure;
  }
  std::remove(file.c_str());

  // Another program holds the port, as the console itself holds it: locked for its own use.
  const int holder = ::open(drive.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(connect(drive.Path()).openProblem, PortOpenProblem::Busy);
  ::close(holder);

  // A device the user may not open.
  struct stat before {};
  ASSERT_EQ(::stat(drive.Path().c_str(), &before), 0);
  // Mode 0 denies everyone but root, so the connect runs in its own thread that first gives up
  // root's right to open any file and restores it before ending.
  ASSERT_EQ(::chmod(drive.Path().c_str(), 0), 0);
  PortOpenProblem refused = PortOpenProblem::Other;
  bool ordinary = false;
  std::thread user([&] {
    ordinary = test::OpenFilesAsOrdinaryUser();
    if (ordinary) refused = connect(drive.Path()).openProblem;
    test::OpenFilesAsBefore();
  });
  user.join();
  ::chmod(drive.Path().c_str(), before.st_mode & 07777);
  ASSERT_TRUE(ordinary) << "the test could not give up root's right to open any file";
  EXPECT_EQ(refused, PortOpenProblem::PermissionDenied);

  // Free again: the connect goes through.
  HostLink unused("/nonexistent");
  ParamTexts texts;
  ParamTable model(unused.Link(), texts, 1);
  model.SetCell(param_row::kPort, drive.Path());
  model.SetCell(param_row::kBaudRate, "115200");
  EXPECT_TRUE(model.Connect().ok);
  model.Disconnect();
}

TEST(ParamTable, EnableSetsTheNewStateWhateverTheCommandAnswers) {
  FakeDrive drive;
  // Only the enable command goes unanswered; the probe is still answered, hence driveAnswered is
  // true while ok is false.
  drive.SetHook([](const kolvane::FrameFields& request, std::size_t) {
    return request.code == code::kMotorEnable ? Reply::Silent() : Reply::Default();
  });
  HostLink link(drive.Path());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);

  ParamActionResult result = model.Enable();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.driveAnswered);
  EXPECT_EQ(result.motorEnabled, true);

  // Release is answered, so it succeeds and the new state reads false.
  result = model.Release();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.motorEnabled, false);
  EXPECT_EQ(drive.Requests().back().code, code::kMotorRelease);
}

TEST(ParamTable, ButtonsDoNothingWhenTheDriveIsSilent) {
  FakeDrive drive;
  // With no answer to anything, only probes go out; the table never sends the enable command and
  // reports no motor state.
  drive.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  HostLink link(drive.Path());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);
  const ParamActionResult result = model.Enable();
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.driveAnswered);
  EXPECT_EQ(result.motorEnabled, std::nullopt);
  for (const auto& r : drive.Requests()) EXPECT_EQ(r.code, code::kProbe);
}

TEST(ParamTable, ClearFaultAndSaveToFlash) {
  FakeDrive drive;
  HostLink link(drive.Path());
  ParamTexts texts;
  ParamTable model(link.Link(), texts, 1);
  ParamActionResult result = model.ClearFault();
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.driveAnswered);
  // ClearFault shows up as register 52 set to 1.
  EXPECT_EQ(drive.Get(52), 1);

  // Clearing the record leaves only the save's own exchange, so its two requests can be counted.
  drive.ClearFrames();
  result = model.SaveToFlash();  // waits the drive's 3 s before reading its echo
  EXPECT_TRUE(result.ok);
  const auto requests = drive.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].code, code::kSaveToFlash);
}

}  // namespace
}  // namespace qlx
