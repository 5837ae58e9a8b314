// qlxctl check: a file's limits before a run, as a script sees it: the report on stdout, the
// exit status 0 clean, 1 with violations, 2 for a wrong command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/cli/qlxctl_process.h"
#include "tests/console/comm/fake_drive.h"

namespace qlx {
namespace {

using test::FakeDrive;
using test::Outcome;
using test::RunQlxctl;
using test::TempDir;

// Relative steps 0, 1000, 3000, 1000 at 10 ms: speeds 0, 100, 300, 100 pulses/ms,
// accelerations from rest 0, 10, 20, -20 and -10 to stop. The third point stands on line 6.
const char* const kSteps = "4;10\r\n0;0\r\n1000;100\r\n\r\n# fast\r\n3000;300\r\n1000;100\r\n";

TEST(QlxctlCheck, ExitsOneNamingTheFirstViolatingPointWithItsLine) {
  TempDir dir;
  const std::string steps = dir.File("steps.txt", kSteps).string();
  // The limits equal the file's peaks, speed 300 and acceleration 20, and are not exceeded, so
  // this run exits 0.
  Outcome o = RunQlxctl({"check", steps, "--max-speed", "300", "--max-accel", "20"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("4 points, a point every 10 ms, relative positions"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\nno violations\n"), std::string::npos) << o.out;

  o = RunQlxctl({"check", steps, "--max-accel", "15"});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  // Violations go to stdout, so stderr stays empty.
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("line 6, point 2 to line 7, point 3 (2 points): acceleration up to 20 "
                       "pulses/ms²"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\n1 violation\n"), std::string::npos) << o.out;

  // At 5 ms a point the same file moves twice as fast; the period differs from the header's.
  o = RunQlxctl({"check", steps, "--period", "5", "--max-speed", "500"});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("period: the drive runs a point every 5 ms, the file was made for 10 ms"),
            std::string::npos)
      << o.out;
  // 3000 pulses in 5 ms is 600 pulses/ms, over the limit of 500.
  EXPECT_NE(o.out.find("line 6, point 2: speed from the positions 600 pulses/ms"),
            std::string::npos)
      << o.out;

  // Without --mode the 0x7A check applies, which rejects 40000; with --mode 7c7d the same file
  // passes.
  const std::string wide = dir.File("wide.txt", "2;10\n40000;0\n1;0\n").string();
  o = RunQlxctl({"check", wide});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("line 2, point 0: position 40000, beyond the 16 bits of 0x7A"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(RunQlxctl({"check", wide, "--mode", "7c7d"}).code, 0);
  // Absolute positions: 40000 then 1 is one step of 39999 pulses in 10 ms.
  o = RunQlxctl({"check", wide, "--mode", "7c7d", "--motion", "absolute", "--max-speed", "1000"});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  // -39999 pulses in 10 ms is -3999.9 pulses/ms, reported as -4000, which is beyond 1000 in
  // magnitude.
  EXPECT_NE(o.out.find("line 3, point 1: speed from the positions -4000 pulses/ms"),
            std::string::npos)
      << o.out;
}

TEST(QlxctlCheck, ReadsThePeriodTheDriveHolds) {
  FakeDrive drive;
  drive.Set(313, 5);
  TempDir dir;
  const std::string steps = dir.File("steps.txt", kSteps).string();
  // Without --period the period is read from the drive's register 313, here 5, and compared with
  // the header's 10.
  Outcome o = RunQlxctl({"--port", drive.Path(), "check", steps});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("period: the drive runs a point every 5 ms, the file was made for 10 ms"),
            std::string::npos)
      << o.out;
  EXPECT_GE(drive.FrameCount(), 2U) << "a probe, then the read";

  drive.Set(313, 10);
  drive.ClearFrames();
  // With --period given, the drive's value is not needed, so no frame is sent even though a port
  // is named.
  o = RunQlxctl({"--port", drive.Path(), "check", steps, "--period", "10"});
  EXPECT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(drive.FrameCount(), 0U) << "--period needs no drive";
}

TEST(QlxctlCheck, MistakesAndUnreadableFiles) {
  TempDir dir;
  const std::string steps = dir.File("steps.txt", kSteps).string();
  // Each of these command lines exits 2 with its reason on stderr; a second file name also counts
  // as a usage error.
  const std::pair<std::vector<std::string>, std::string> usage[] = {
      {{"check"}, "usage: qlxctl check FILE"},
      {{"check", steps, steps}, "usage: qlxctl check FILE"},
      {{"check", steps, "--mode", "7b"}, "--mode takes 7a or 7c7d"},
      {{"check", steps, "--motion", "sideways"}, "--motion takes relative or absolute"},
      {{"check", steps, "--max-speed", "-1"}, "--max-speed must be a positive number"},
      {{"check", steps, "--max-accel", "fast"}, "--max-accel must be a positive number"},
      {{"check", steps, "--period", "0"}, "--period must be a whole number from 1 to 65535"},
      {{"check", steps, "--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& [args, fragment] : usage) {
    const Outcome o = RunQlxctl(args);
    EXPECT_EQ(o.code, 2) << args.back() << ": " << o.err;
    EXPECT_NE(o.err.find(fragment), std::string::npos) << o.err;
  }
  // Faults in the file itself exit 1 instead: a missing file, a header that promises 3 points
  // where only 1 follows, and a header with no period.
  const std::pair<std::string, std::string> failures[] = {
      {(dir.Path() / "missing.txt").string(), "cannot read"},
      {dir.File("short.txt", "3;10\n1;1\n").string(), "the header says 3 points"},
      {dir.File("noperiod.txt", "1;\n1;1\n").string(), "the header gives no QLX period (0 ms)"},
  };
  for (const auto& [file, fragment] : failures) {
    const Outcome o = RunQlxctl({"check", file});
    EXPECT_EQ(o.code, 1) << file << ": " << o.err;
    EXPECT_NE(o.err.find(fragment), std::string::npos) << o.err;
  }
  // A file name cannot steer the terminal from the report.
  const std::string odd = dir.File("odd\x1b[2J.txt", kSteps).string();
  const Outcome o = RunQlxctl({"check", odd});
  EXPECT_EQ(o.code, 0) << o.err;
  // No escape byte reaches stdout; the name is shown with that byte written as \x1B.
  EXPECT_EQ(o.out.find('\x1b'), std::string::npos);
  EXPECT_NE(o.out.find("odd\\x1B[2J.txt: 4 points"), std::string::npos) << o.out;
}

}  // namespace
}  // namespace qlx
