#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fake_drive.h"
#include "qlx_version.h"
#include "qlxctl_process.h"

#include <drivesim.h>

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::FakeDrive;
using test::Outcome;
using test::Reply;
using test::RunQlxctl;
using test::TempDir;

std::vector<std::string> With(const FakeDrive& drive, std::vector<std::string> args) {
  args.insert(args.begin(), {"--port", drive.Path()});
  return args;
}

void ExpectOneLineFailure(const Outcome& o, int code, const std::string& fragment) {
  EXPECT_EQ(o.code, code) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.rfind("qlxctl: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find(fragment), std::string::npos) << o.err;
}

TEST(Qlxctl, CommandLineMistakesExitTwoWithAReason) {
  FakeDrive drive;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--port", drive.Path(), "frobnicate"}, "unknown command 'frobnicate'"},
      {{"probe"}, "no port given"},
      {{"--port", drive.Path(), "--baud", "fast", "probe"}, "--baud"},
      {{"--port", drive.Path(), "--check", "parity", "probe"}, "crc or xor"},
      {{"--port", drive.Path(), "read"}, "usage: qlxctl read"},
      {{"--port", drive.Path(), "write", "313", "70000"}, "the value"},
      {{"--port", drive.Path(), "write", "313", "+-5"}, "the value"},
      {{"--port", drive.Path(), "update", "colour=red"}, "unknown parameter 'colour'"},
      {{"--port", drive.Path(), "update", "baud=12345"}, "baud takes one of 9600"},
      {{"--port", drive.Path(), "stream", "f.txt", "--mode", "7b"}, "--mode takes 7a or 7c7d"},
  };
  for (const auto& [args, fragment] : cases) ExpectOneLineFailure(RunQlxctl(args), 2, fragment);
  EXPECT_EQ(drive.FrameCount(), 0u) << "nothing reaches the line";
  const Outcome help = RunQlxctl({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("usage: qlxctl"), std::string::npos);
  const Outcome version = RunQlxctl({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, qlx::VersionText("qlxctl"));
}

TEST(Qlxctl, MissingPortSilentDriveAndBadFilesExitOne) {
  FakeDrive silent;
  silent.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  TempDir dir;
  const std::string mismatch = dir.File("short.txt", "4;10\r\n1;1\r\n2;2\r\n3;3\r\n").string();
  ExpectOneLineFailure(RunQlxctl({"--port", "/dev/nonexistent-tty", "probe"}), 1, "no such port");
  ExpectOneLineFailure(RunQlxctl({"--port", dir.Path().string(), "probe"}), 1, "cannot open");
  ExpectOneLineFailure(RunQlxctl(With(silent, {"probe"})), 1, "does not answer");
  ExpectOneLineFailure(RunQlxctl(With(silent, {"stream", "/nonexistent.txt"})), 1, "cannot read");
  ExpectOneLineFailure(RunQlxctl(With(silent, {"flash", mismatch})), 1, "header says 4 points");
  std::string big = "5000;10\n";
  for (int i = 0; i < 5000; ++i) big += "1;1\n";
  ExpectOneLineFailure(RunQlxctl(With(silent, {"flash", dir.File("big.txt", big).string()})), 1,
                       "more than 4999 points");
  EXPECT_EQ(silent.FrameCount(), 15u) << "only the probe command reached the line";
}

TEST(Qlxctl, ProbeDetectReadAndWrite) {
  FakeDrive drive(1, 3);
  drive.Set(314, 20);
  Outcome o = RunQlxctl(With(drive, {"--address", "3", "detect"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "xor\n");

  o = RunQlxctl(With(drive, {"--address", "3", "--check", "xor", "write", "313", "-1"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(drive.Get(313), 65535);

  drive.ClearFrames();
  o = RunQlxctl(With(drive, {"--address", "3", "--check", "xor", "read", "313", "314"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "313=65535\n314=20\n");
  EXPECT_EQ(drive.FrameCount(), 2u) << "a probe, then the read";

  o = RunQlxctl(With(drive, {"--address", "3", "probe"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "drive 3 answers (check xor)\n");

  // One drive answers for all at the broadcast address; the message speaks of the address.
  o = RunQlxctl(With(drive, {"--address", "255", "probe"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "broadcast address 255 answers (check xor)\n");
  drive.SetHook([](const kolvane::FrameFields&, std::size_t) { return Reply::Silent(); });
  ExpectOneLineFailure(RunQlxctl(With(drive, {"--address", "255", "probe"})), 1,
                       "broadcast address 255 does not answer on ");
}

TEST(Qlxctl, ParamsPrintsAndUpdateWritesTheTable) {
  FakeDrive drive;
  drive.Set(12, 4);
  drive.Set(313, 10);
  drive.Set(315, 1);
  drive.Set(40, 1);
  Outcome o = RunQlxctl(With(drive, {"params"}));
  EXPECT_EQ(o.code, 0) << o.err;
  for (const char* line : {"baud=115200\n", "period=10\n", "run-mode=内部FLASH\n", "enabled=yes\n"}) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;
  }

  o = RunQlxctl(With(drive, {"update", "period=5", "run-mode=2", "amplitude=-70000"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(drive.Get(313), 5);
  EXPECT_EQ(drive.Get(315), 2);
  EXPECT_EQ(drive.Get(317), 0xFFFE);
  EXPECT_EQ(drive.Get(318), 0xEE90);
  EXPECT_EQ(drive.Get(12), 4) << "untouched parameters are written back as read";
}

TEST(Qlxctl, RunStateMovesAndEmergencyStop) {
  FakeDrive drive;
  EXPECT_EQ(RunQlxctl(With(drive, {"run"})).code, 0);
  EXPECT_EQ(drive.Get(316), 1);
  EXPECT_EQ(RunQlxctl(With(drive, {"pause"})).code, 0);
  EXPECT_EQ(drive.Get(316), 2);

  drive.ClearFrames();
  const Outcome o = RunQlxctl(With(drive, {"move-rel", "-70000"}));
  EXPECT_EQ(o.code, 0) << o.err;
  std::vector<std::string> sent;
  for (const auto& r : drive.Requests()) sent.push_back(test::Describe(r));
  EXPECT_EQ(sent, (std::vector<std::string>{"0E:0/0", "0E:0/0", "29:65534/61072", "32:0/0"}));

  drive.ClearFrames();
  EXPECT_EQ(RunQlxctl(With(drive, {"estop"})).code, 0);
  EXPECT_EQ(test::Describe(drive.Requests().back()), "3B:0/0");
}

TEST(Qlxctl, StreamSendsTheRequestedPointsWrapping) {
  FakeDrive drive;
  drive.Set(312, 3);
  TempDir dir;
  const std::string file = dir.File("t.txt", "3;10\r\n100;5\r\n200;6\r\n-300;7\r\n").string();
  const Outcome o = RunQlxctl(With(drive, {"stream", file, "--points", "5", "--mode", "7c7d"}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("sent 5 points"), std::string::npos) << o.out;
  std::vector<std::string> points;
  for (const auto& r : drive.Requests()) {
    if (r.code == 0x7C || r.code == 0x7D) points.push_back(test::Describe(r));
  }
  EXPECT_EQ(points, (std::vector<std::string>{"7C:0/100", "7D:5/0", "7C:0/200", "7D:6/0",
                                              "7C:65535/65236", "7D:7/0", "7C:0/100", "7D:5/0",
                                              "7C:0/200", "7D:6/0"}));
}

TEST(Qlxctl, MonitorPrintsCsv) {
  FakeDrive drive;
  drive.Set(170, 0xFFFF);
  drive.Set(171, 0xFFFE);
  drive.Set(310, 4);
  drive.Set(311, 9);
  const Outcome o = RunQlxctl(With(drive, {"monitor", "--interval", "10", "--count", "3"}));
  EXPECT_EQ(o.code, 0) << o.err;
  std::istringstream lines(o.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "time_s,set_position,actual_position,set_speed_rpm,actual_speed_rpm,queue_head,queue_tail");
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_NE(line.find(",-2,0,0.0,0.0,4,9"), std::string::npos) << line;
  }
  EXPECT_EQ(rows, 3);
}

TEST(Qlxctl, FlashDownloadsTheFile) {
  FakeDrive drive;
  TempDir dir;
  const std::string file = dir.File("f.txt", "1;10\r\n100;5\r\n").string();
  const Outcome o = RunQlxctl(With(drive, {"flash", file}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("完成"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("0xE195D49A"), std::string::npos) << o.out;
}

TEST(Qlxctl, StreamWithRunPrimesRunsDrainsAndStops) {
  sim::BusOptions options;
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  sim::DriveSim bus(options);
  bus.Start();
  bus.WriteRegister(1, 313, 2);
  TempDir dir;
  std::string content = "3;2\r\n";
  const std::vector<std::pair<int, int>> points{{10, 1}, {-20, 2}, {30, -3}};
  for (auto [p, s] : points) content += std::to_string(p) + ";" + std::to_string(s) + "\r\n";
  const std::string file = dir.File("t.txt", content).string();

  const Outcome o =
      RunQlxctl({"--port", bus.SlavePath(), "stream", file, "--points", "200", "--run"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("sent 200 points"), std::string::npos) << o.out;
  EXPECT_EQ(bus.ReadRegister(1, 316), 0) << "stopped after the queue drained";
  const sim::ConsumedSummary consumed = bus.Consumed(1);
  ASSERT_EQ(consumed.count, 200u);
  for (std::size_t i = 0; i < consumed.points.size(); ++i) {
    const auto [p, s] = points[i % points.size()];
    ASSERT_EQ(consumed.points[i], (sim::QueuedPoint{p, s})) << "point " << i;
  }
}

}  // namespace
}  // namespace qlx
