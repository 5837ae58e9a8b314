#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "qlx_version.h"
#include "tests/console/cli/qlxctl_process.h"
#include "tests/console/comm/fake_drive.h"
#include "tests/support/hang_limit.h"
#include "tests/support/ser2net_server.h"

#include "sim/drivesim.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;
using test::FakeDrive;
using test::Outcome;
using test::Reply;
using test::Running;
using test::RunQlxctl;
using test::Slurp;
using test::TempDir;

std::vector<std::string> With(const FakeDrive& drive, std::vector<std::string> args) {
  args.insert(args.begin(), {"--port", drive.Path()});
  return args;
}

// The 0x7C and 0x7D frames the drive heard. A 0x7C asked again because its answer came late is
// counted once: the drive keeps the last position until a 0x7D takes it.
std::vector<std::string> QueueWrites(const FakeDrive& drive) {
  std::vector<std::string> out;
  for (const auto& r : drive.Requests()) {
    if (r.code != 0x7C && r.code != 0x7D) continue;
    std::string text = test::Describe(r);
    if (r.code == 0x7C && !out.empty() && out.back() == text) continue;
    out.push_back(std::move(text));
  }
  return out;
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
      // A quoted argument cannot steer the terminal.
      {{"--port", drive.Path(), "--check", "\x1b[2J", "probe"}, "not '\\x1B[2J'"},
      {{"--port", drive.Path(), "read"}, "usage: qlxctl read"},
      {{"--port", drive.Path(), "write", "313", "70000"}, "the value"},
      {{"--port", drive.Path(), "write", "313", "+-5"}, "the value"},
      {{"--port", drive.Path(), "update", "colour=red"}, "unknown parameter 'colour'"},
      {{"--port", drive.Path(), "update", "baud=12345"}, "baud takes one of 9600"},
      {{"--port", drive.Path(), "update", "period=abc"}, "period must be a whole number from 0"},
      // Station 0 is no drive; a low byte of 255 would reach every drive.
      {{"--port", drive.Path(), "--address", "0", "probe"},
       "--address must be a whole number from 1 to 255"},
      {{"--port", drive.Path(), "--address", "256", "probe"}, "from 1 to 255"},
      {{"--port", drive.Path(), "--address", "99999999999999999999", "probe"}, "from 1 to 255"},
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
  ExpectOneLineFailure(RunQlxctl({"--port", dir.Path().string(), "probe"}), 1,
                       "cannot open " + dir.Path().string() + ": it is not a serial device");
  ExpectOneLineFailure(RunQlxctl({"--port", "tcp://no-such-host.invalid:4000", "probe"}), 1,
                       "cannot connect to tcp://no-such-host.invalid:4000: unknown host");
  {
    // Another program holds the port for itself.
    const int holder = ::open(silent.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ExpectOneLineFailure(RunQlxctl(With(silent, {"probe"})), 1, "in use by another program");
    ::close(holder);
  }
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
  for (const char* line :
       {"baud=115200\n", "period=10\n", "run-mode=内部FLASH\n", "enabled=yes\n"}) {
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

// A drive with a backlog answers every request in order, each answer this long after the one
// before: params prints its true values (or fails), never the values of other registers.
TEST(Qlxctl, ParamsOfADriveThatAnswersLateInOrderAreItsOwn) {
  for (const int gapMs : {70, 100, 150, 250}) {
    SCOPED_TRACE(std::to_string(gapMs) + " ms");
    std::chrono::steady_clock::time_point lastDue{};
    FakeDrive drive;
    drive.Set(12, 4);
    drive.Set(36, 1);
    drive.Set(37, 2);
    drive.Set(87, 1);
    drive.Set(313, 10);
    drive.Set(314, 20);
    drive.Set(315, 1);
    drive.SetHook([&](const kolvane::FrameFields&, std::size_t) {
      const auto now = std::chrono::steady_clock::now();
      lastDue = std::max(lastDue, now) + std::chrono::milliseconds(gapMs);
      return Reply::Default().Later(std::chrono::ceil<std::chrono::milliseconds>(lastDue - now));
    });
    const Outcome o = RunQlxctl(With(drive, {"params"}));
    if (o.code != 0) {
      ExpectOneLineFailure(o, 1, "");
      continue;
    }
    for (const char* line : {"baud=115200\n", "control-mode=位置\n", "period=10\n",
                             "alarm-limit=20\n", "run-mode=内部FLASH\n"}) {
      EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;
    }
  }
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
  EXPECT_EQ(QueueWrites(drive),
            (std::vector<std::string>{"7C:0/100", "7D:5/0", "7C:0/200", "7D:6/0", "7C:65535/65236",
                                      "7D:7/0", "7C:0/100", "7D:5/0", "7C:0/200", "7D:6/0"}));
}

// "abc;1" goes out as position 0 and "12x34;9q" as (12, 9), as the console has always read such
// files; qlxctl names the lines on stderr, and --strict refuses the file before the line is
// touched.
TEST(Qlxctl, TextThatIsNoNumberIsNamedAndRefusedWhenStrict) {
  TempDir dir;
  const std::string file = dir.File("odd.txt", "3;10\r\nabc;1\r\n12x34;9q\r\n5;5\r\n").string();
  const std::string warning =
      "qlxctl: warning: " + file +
      ": text that is not a number on lines 2, 3 (2 in all), read as the number each value "
      "starts with (0 for none); --strict refuses such a file\n";
  {
    FakeDrive drive;
    drive.Set(312, 3);
    const Outcome o = RunQlxctl(With(drive, {"stream", file, "--mode=7c7d"}));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, warning);
    EXPECT_EQ(QueueWrites(drive), (std::vector<std::string>{"7C:0/0", "7D:1/0", "7C:0/12", "7D:9/0",
                                                            "7C:0/5", "7D:5/0"}));
  }
  {
    FakeDrive drive;
    const Outcome o = RunQlxctl(With(drive, {"flash", file}));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.err, warning);
  }
  FakeDrive drive;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"stream", file}, std::vector<std::string>{"flash", file}}) {
    // --strict anywhere on the line, also after the command.
    std::vector<std::string> args = With(drive, command);
    args.push_back("--strict");
    ExpectOneLineFailure(RunQlxctl(args), 1,
                         file +
                             ": text that is not a number on lines 2, 3 (2 in all); refused "
                             "(--strict)");
  }
  EXPECT_EQ(drive.FrameCount(), 0u) << "a refused file sends nothing";
  const std::string clean = dir.File("clean.txt", "1;10\r\n 7 ;\t-8\r\n").string();
  const Outcome o = RunQlxctl(With(drive, {"--strict", "flash", clean}));
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "") << "blanks around a number are no fault";
}

// A file larger than any speed-position file is refused before it is read (a sparse file: its
// size is all there is to it).
TEST(Qlxctl, ATrajectoryFileTooLargeIsRefusedUnread) {
  TempDir dir;
  const std::filesystem::path huge = dir.File("huge.txt", "1;10\r\n1;1\r\n");
  std::filesystem::resize_file(huge, 257ull * 1024 * 1024);
  FakeDrive drive;
  for (const char* command : {"stream", "flash"}) {
    ExpectOneLineFailure(RunQlxctl(With(drive, {command, huge.string()})), 1,
                         huge.string() + " is larger than 256 MB");
  }
  EXPECT_EQ(drive.FrameCount(), 0u);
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
  EXPECT_EQ(
      line,
      "time_s,set_position,actual_position,set_speed_rpm,actual_speed_rpm,queue_head,queue_tail");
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

sim::BusOptions QuickBus() {
  sim::BusOptions options;
  options.timing.baud = 0;
  options.timing.turnaround = sim::Micros(0);
  return options;
}

std::string RampFile(const TempDir& dir, int points) {
  std::string content = std::to_string(points) + ";2\r\n";
  for (int k = 0; k < points; ++k) content += std::to_string(k) + ";1\r\n";
  return dir.File("ramp.txt", content).string();
}

// Points an interrupted stream left behind are cleared before the next one, unless appending.
TEST(Qlxctl, StreamStartsOnAnEmptyQueueUnlessAppending) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  TempDir dir;
  const std::string file = RampFile(dir, 10);
  const std::vector<std::string> stream{"--port", bus.SlavePath(), "stream", file};
  ASSERT_EQ(RunQlxctl(stream).code, 0);
  ASSERT_EQ(RunQlxctl(stream).code, 0);
  EXPECT_EQ(bus.QueueContents(1).size(), 10u);
  std::vector<std::string> append = stream;
  append.push_back("--append");
  ASSERT_EQ(RunQlxctl(append).code, 0);
  EXPECT_EQ(bus.QueueContents(1).size(), 20u);
}

// Motion not started: the queue fills and nothing drains it. The stream says so and gives up.
TEST(Qlxctl, StreamGivesUpOnAFullQueueNobodyConsumes) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  TempDir dir;
  const Outcome o = RunQlxctl({"--port", bus.SlavePath(), "stream", RampFile(dir, 300)});
  ExpectOneLineFailure(o, 1, "queue is full");
  EXPECT_NE(o.out.find("sent 127 points"), std::string::npos) << o.out;
  EXPECT_EQ(bus.QueueContents(1).size(), 127u);
}

// Ctrl-C: what was sent is reported, the exit status says it did not finish.
TEST(Qlxctl, InterruptedStreamReportsWhatItSentAndFails) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  bus.WriteRegister(1, 313, 5);
  TempDir dir;
  Running run(
      {"--port", bus.SlavePath(), "stream", RampFile(dir, 100), "--seconds", "60", "--run"});
  ASSERT_TRUE(bus.WaitFor([&] { return bus.Consumed(1).count > 0; }, test::kHangLimit));
  run.Signal(SIGINT);
  const Outcome o = run.Wait();
  EXPECT_EQ(o.code, 130) << o.err;
  EXPECT_NE(o.out.find("sent "), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("interrupted after"), std::string::npos) << o.err;
  EXPECT_EQ(bus.ReadRegister(1, 316), 0) << "motion stopped";
}

// The drive simulator goes away under a running command: a clear message and exit 1.
TEST(Qlxctl, VanishedPortEndsStreamAndMonitor) {
  for (const bool monitor : {false, true}) {
    auto bus = std::make_unique<sim::DriveSim>(QuickBus());
    bus->Start();
    bus->WriteRegister(1, 313, 5);
    TempDir dir;
    std::vector<std::string> args{"--port", bus->SlavePath()};
    if (monitor) {
      args.insert(args.end(), {"monitor", "--interval", "10"});
    } else {
      args.insert(args.end(), {"stream", RampFile(dir, 100), "--seconds", "60", "--run"});
    }
    Running run(args);
    ASSERT_TRUE(bus->WaitFor([&] { return bus->Counters().framesHeard > 20; }, test::kHangLimit));
    bus.reset();
    const Outcome o = run.Wait();
    ExpectOneLineFailure(o, 1, "failed (device unplugged");
  }
}

// A drive that stops answering ends the monitor: it does not print nothing for ever.
TEST(Qlxctl, MonitorGivesUpOnASilentDrive) {
  std::atomic<bool> silent{false};
  FakeDrive drive;
  drive.SetHook([&silent](const kolvane::FrameFields&, std::size_t) {
    return silent ? Reply::Silent() : Reply::Default();
  });
  Running run(With(drive, {"monitor", "--interval", "20"}));
  ASSERT_TRUE(test::WaitUntil([&] {
    const std::string out = run.Out();
    return out.find('\n', out.find('\n') + 1) != std::string::npos;
  })) << "two readings";
  silent = true;
  ExpectOneLineFailure(run.Wait(), 1, "stopped answering");
}

// A backup restores the drive's parameters exactly, whatever was changed in between, and the
// output of params can be given back to update as it is.
TEST(Qlxctl, BackupChangeRestoreGivesIdenticalParams) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  bus.WriteRegister(1, 313, 7);
  bus.WriteRegister(1, 315, 1);
  bus.WriteRegister(1, 317, 0xFFFF);  // amplitude -2
  bus.WriteRegister(1, 318, 0xFFFE);
  bus.WriteRegister(1, 321, 3);
  TempDir dir;
  const std::string port = bus.SlavePath();
  const std::string backup = (dir.Path() / "drive1.qlxparams").string();
  const Outcome before = RunQlxctl({"--port", port, "params"});
  ASSERT_EQ(before.code, 0) << before.err;

  Outcome o = RunQlxctl({"--port", port, "backup", backup});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("backed up 13 parameters of drive 1"), std::string::npos) << o.out;
  const std::string text = Slurp(backup);
  for (const char* line : {"# address=1\n", "# port=", "# time=", "period=7\n",
                           "run-mode=内部FLASH\n", "amplitude=-2\n", "filter=3\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }

  o = RunQlxctl({"--port", port, "update", "period=20", "run-mode=2", "amplitude=70000", "filter=9",
                 "control-mode=0", "start-stop=2"});
  ASSERT_EQ(o.code, 0) << o.err;
  ASSERT_NE(RunQlxctl({"--port", port, "params"}).out, before.out);

  o = RunQlxctl({"--port", port, "restore", backup});
  ASSERT_EQ(o.code, 0) << o.err;
  for (const char* line :
       {"period: 20 -> 7\n", "run-mode: 内置正弦曲线 -> 内部FLASH\n", "amplitude: 70000 -> -2\n",
        "restored 13 parameters of drive 1 (5 changed)\n"}) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;
  }
  // The run state is a command, not a setting: the restore leaves the drive paused as it was
  // rather than changing its motion.
  EXPECT_EQ(o.out.find("start-stop:"), std::string::npos) << o.out;
  EXPECT_EQ(bus.ReadRegister(1, 316), 2);
  ASSERT_EQ(RunQlxctl({"--port", port, "stop"}).code, 0);
  EXPECT_EQ(RunQlxctl({"--port", port, "params"}).out, before.out);

  // params' own output goes back through update (what it cannot write is named, not refused).
  ASSERT_EQ(RunQlxctl({"--port", port, "update", "period=30"}).code, 0);
  std::vector<std::string> args{"--port", port, "update"};
  std::istringstream lines(before.out);
  for (std::string line; std::getline(lines, line);) args.push_back(line);
  o = RunQlxctl(args);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.err.find("not written"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("port, "), std::string::npos) << o.err;
  EXPECT_EQ(RunQlxctl({"--port", port, "params"}).out, before.out);
}

// A backup that cannot be restored as it stands is refused before the port is opened: the
// drive hears no frame at all.
TEST(Qlxctl, DamagedBackupIsRefusedWithNothingWritten) {
  TempDir dir;
  sim::BusOptions options = QuickBus();
  options.logPath = (dir.Path() / "frames.log").string();
  sim::DriveSim bus(options);
  bus.Start();
  const std::string port = bus.SlavePath();
  const std::string good = (dir.Path() / "good.txt").string();
  ASSERT_EQ(RunQlxctl({"--port", port, "backup", good}).code, 0);
  const std::string text = Slurp(good);
  const std::uint64_t framesBefore = bus.Counters().framesHeard;
  // The log takes its place only when the bus stops; until then it grows beside it.
  const std::string logBefore = Slurp(bus.FrameLogBeingWritten());

  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string damaged = text;
    damaged.replace(damaged.find(from), from.size(), to);
    return damaged;
  };
  const std::pair<std::string, std::string> cases[] = {
      {replaced("period=10", "colour=10"), "unknown parameter 'colour'"},
      {replaced("period=10", "period=65536"), "period must be a whole number from 0 to 65535"},
      {replaced("period=10", "period=ten"), "not 'ten'"},
      {replaced("run-mode=实时数据", "run-mode=3"), "run-mode takes one of"},
      {replaced("filter=0", "filter=0\nperiod=5"), "period is given twice"},
      {replaced("filter=0\n", ""), "lacks filter"},
      {replaced("baud=115200", "baud 115200"), "expected KEY=VALUE"},
      {text.substr(0, text.find("run-mode")), "lacks run-mode, start-stop, amplitude"},
  };
  for (const auto& [content, fragment] : cases) {
    const fs::path file = dir.File("damaged.txt", content);
    const Outcome o = RunQlxctl({"--port", port, "restore", file.string()});
    ExpectOneLineFailure(o, 1, fragment);
    EXPECT_NE(o.err.find("nothing was written"), std::string::npos) << o.err;
  }
  EXPECT_EQ(bus.Counters().framesHeard, framesBefore) << "no frame reached the drive";
  bus.Stop();
  EXPECT_EQ(Slurp(options.logPath), logBefore) << "the frame log holds nothing new";
}

// --record: the drive's monitor readings while it is fed, one CSV row every 100 ms. Each point
// of the ramp moves the set position by 1 and the queue's head by 1. A reading takes the set
// position first, the actual position next and the head last, so the head is ahead of the set
// position by what the drive took meanwhile: never more than the drive took before the next
// reading, or in all. How much that is depends on the machine's load, so only that order is
// checked.
TEST(Qlxctl, StreamRecordsTheReadingsOfTheDriveItFeeds) {
  sim::BusOptions options = QuickBus();
  options.stations = {{2, sim::kCheckCrc}};
  sim::DriveSim bus(options);
  bus.Start();
  bus.WriteRegister(2, 313, 20);
  TempDir dir;
  std::string ramp = "50;20\r\n";
  for (int k = 0; k < 50; ++k) ramp += "1;1\r\n";
  const std::string file = dir.File("ones.txt", ramp).string();
  const std::string csv = (dir.Path() / "run.csv").string();
  const Outcome o = RunQlxctl({"--port", bus.SlavePath(), "--address", "2", "stream", file,
                               "--seconds", "1.5", "--run", "--record", csv});
  ASSERT_EQ(o.code, 0) << o.err;
  const long consumed = static_cast<long>(bus.Consumed(2).count);

  struct Reading {
    std::string line;
    double time = 0;
    long set = 0, actual = 0, head = 0;  // head: the set position it stands for
  };
  std::vector<Reading> readings;
  std::istringstream lines(Slurp(csv));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line,
            "time_s,station,set_position,actual_position,set_speed_rpm,actual_speed_rpm,"
            "queue_head,queue_tail");
  while (std::getline(lines, line)) {
    Reading r{line};
    double setSpeed = 0, actualSpeed = 0;
    int station = 0;
    unsigned head = 0, tail = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%d,%ld,%ld,%lf,%lf,%u,%u", &r.time, &station, &r.set,
                          &r.actual, &setSpeed, &actualSpeed, &head, &tail),
              8)
        << line;
    EXPECT_EQ(station, 2);
    r.head = r.set + (static_cast<long>(head) - r.set % 128 + 128) % 128;
    readings.push_back(r);
  }
  // At least one reading before the motion and one while the queue drains.
  ASSERT_GE(readings.size(), 2u);
  for (std::size_t k = 0; k < readings.size(); ++k) {
    const Reading& r = readings[k];
    const bool last = k + 1 == readings.size();
    const long nextSet = last ? consumed : readings[k + 1].set;
    if (k > 0) EXPECT_GT(r.time, readings[k - 1].time) << r.line;
    EXPECT_LE(r.set, nextSet) << "the set position only grows: " << r.line;
    EXPECT_LE(r.head, nextSet) << "set position and queue head disagree: " << r.line;
    EXPECT_LE(r.actual, nextSet + 1) << "the actual position follows from below: " << r.line;
  }
  EXPECT_GT(readings.back().set, 0);
  EXPECT_NE(o.out.find("recorded " + std::to_string(readings.size()) + " readings to " + csv),
            std::string::npos)
      << o.out;
}

// The drive behind a real ser2net on 127.0.0.1: every command works through tcp://HOST:PORT as
// through the pseudo-terminal itself.
TEST(Qlxctl, EveryCommandWorksThroughSer2net) {
  sim::BusOptions options = QuickBus();
  options.keepConsumed = 2000;
  sim::DriveSim bus(options);
  bus.Start();
  bus.WriteRegister(1, 313, 1);
  test::Ser2netServer server(bus.SlavePath());
  const std::string url = server.Url();
  TempDir dir;

  Outcome o = RunQlxctl({"--port", url, "probe"});
  ASSERT_EQ(o.code, 0) << o.err << server.Log();
  EXPECT_EQ(o.out, "drive 1 answers (check crc)\n");
  o = RunQlxctl({"--port", url, "params"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("period=1\n"), std::string::npos) << o.out;

  // 2,000 points, each one consumed, in order.
  std::vector<std::pair<int, int>> points;
  std::string content = "2000;1\r\n";
  for (int k = 0; k < 2000; ++k) {
    points.emplace_back((k * 37) % 1000 - 500, k % 11);
    content +=
        std::to_string(points.back().first) + ";" + std::to_string(points.back().second) + "\r\n";
  }
  o = RunQlxctl({"--port", url, "stream", dir.File("t.txt", content).string(), "--run"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("sent 2000 points"), std::string::npos) << o.out;
  const sim::ConsumedSummary consumed = bus.Consumed(1);
  ASSERT_EQ(consumed.count, 2000u);
  ASSERT_TRUE(consumed.complete);
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(consumed.points[i], (sim::QueuedPoint{points[i].first, points[i].second}))
        << "point " << i;
  }

  // A flash download, verified by the drive.
  const std::string flash = dir.File("f.txt", "3;10\r\n100;5\r\n-200;6\r\n300;7\r\n").string();
  o = RunQlxctl({"--port", url, "flash", flash});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_NE(o.out.find("完成"), std::string::npos) << o.out;
  EXPECT_EQ(bus.LastFlashVerify(1), sim::VerifyResult::Match);
}

// ser2net takes one client per line: a second is told "Port already in use" and dropped at once,
// and qlxctl says the line is taken rather than that it was lost.
TEST(Qlxctl, Ser2netWithItsLineTakenSaysSo) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  test::Ser2netServer server(bus.SlavePath());
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(server.Port());
  ASSERT_EQ(::connect(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // The refusal races qlxctl's short watch of its new connection; a loaded machine that holds
  // ser2net back past it gets another try, until the hang limit.
  Outcome o;
  test::WaitUntil([&] {
    o = RunQlxctl({"--port", server.Url(), "probe"});
    return o.err.find("in use by another client") != std::string::npos;
  });
  ExpectOneLineFailure(o, 1, "closed the connection at once: its line is in use by another client");
  ::close(holder);
}

// The server killed under a running stream: a one-line failure that names the connection,
// never a hang.
TEST(Qlxctl, KilledSer2netEndsTheStreamWithAClearFailure) {
  sim::DriveSim bus(QuickBus());
  bus.Start();
  bus.WriteRegister(1, 313, 5);
  test::Ser2netServer server(bus.SlavePath());
  TempDir dir;
  Running run({"--port", server.Url(), "stream", RampFile(dir, 100), "--seconds", "60", "--run"});
  ASSERT_TRUE(bus.WaitFor([&] { return bus.Consumed(1).count > 20; }, test::kHangLimit))
      << server.Log();
  server.Kill();
  const Outcome o = run.Wait();
  ExpectOneLineFailure(o, 1, "the connection to " + server.Url() + " was closed or lost");

  // Nothing listens there any more: the command says it cannot connect.
  ExpectOneLineFailure(
      RunQlxctl({"--port", server.Url(), "probe"}), 1,
      "cannot connect to " + server.Url() + ": no network serial server listens on that port");
  ExpectOneLineFailure(RunQlxctl({"--port", "tcp://127.0.0.1", "probe"}), 2,
                       "is not tcp://HOST:PORT");
}

}  // namespace
}  // namespace qlx
