// The qlx-drivesim program: device path on stdout, the link, the log, the report at SIGTERM,
// and its help. The host talks through libkolvane.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "tests/sim/link_host.h"

namespace qlx::sim::test {
namespace {

using namespace std::chrono_literals;

// A launched child: its process id and a stream reading its standard output. Finish reaps the one
// and closes the other, so each Launch needs exactly one Finish.
struct Program {
  pid_t pid = -1;
  std::FILE* out = nullptr;
};

// Forks and execs the program at QLX_DRIVESIM_PROGRAM, with the child's standard output sent into
// a pipe whose read end the parent keeps as a FILE stream. It throws when no pipe can be made; a
// failed exec makes the child exit with 127, which Finish then returns.
Program Launch(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
  std::vector<char*> argv;
  // execv takes non-const char pointers, so the program name and a local copy of the arguments own
  // the buffers that argv points into until the call.
  std::string program = QLX_DRIVESIM_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // In the child, descriptor 1 becomes the pipe's write end, and both original descriptors are
    // closed so that only descriptor 1 refers to the pipe.
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execv(argv[0], argv.data());
    // _exit skips the atexit handlers and stream flushes that the forked copy of the test process
    // would otherwise run.
    _exit(127);
  }
  // The parent must drop its write end; otherwise the pipe never reaches end of file after the
  // child exits, and the fgets loop in the help test would block.
  close(pipeFds[1]);
  return {pid, fdopen(pipeFds[0], "r")};
}

// Waits for the child before closing the stream. Returns the exit code, or -1 when the child did
// not exit normally (for example, when a signal killed it).
int Finish(Program& program) {
  int status = 0;
  waitpid(program.pid, &status, 0);
  std::fclose(program.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DriveSimProgram, ServesUntilSigtermThenWritesTheReport) {
  const std::string dir = ::testing::TempDir();
  const std::string link = dir + "drivesim-link";
  const std::string log = dir + "drivesim.log";
  const std::string report = dir + "drivesim.json";
  const std::string victim = dir + "drivesim-victim";
  std::ofstream(victim) << "precious";
  std::ofstream(report) << "old report";
  std::remove((report + ".tmp").c_str());
  // If the program wrote its report through this old fixed name, the victim's content would
  // change, and the check after SIGTERM would catch it.
  symlink(victim.c_str(), (report + ".tmp").c_str());
  Program program = Launch({"--stations", "1,2", "--check", "1:crc,2:xor", "--baud", "0", "--link",
                            link, "--log", log, "--report", report, "--erase-ms", "10"});
  // Links where the report's temporary file will go: the old fixed name above, and the names
  // this process gives its temporary files.
  std::vector<std::string> planted;
  // Each name is the directory, a dot, the report's file name, .tmp-, the child's pid and a
  // counter from 1 to 4. These can only be planted after fork has given the pid.
  for (int n = 1; n <= 4; ++n) {
    planted.push_back(dir + ".drivesim.json.tmp-" + std::to_string(program.pid) + "-" +
                      std::to_string(n));
    symlink(victim.c_str(), planted.back().c_str());
  }
  char device[256] = {};
  // The first output line is the device path; fgets blocks until the program has printed it.
  ASSERT_NE(std::fgets(device, sizeof device, program.out), nullptr);
  std::string path(device);
  // Strips the trailing newline. For a string of only newlines, find_last_not_of gives npos, and
  // npos + 1 wraps to 0, leaving the string empty.
  path.erase(path.find_last_not_of('\n') + 1);
  // rfind from position 0 matches only at the start, so this checks that the path begins with
  // /dev/pts/.
  EXPECT_EQ(path.rfind("/dev/pts/", 0), 0U) << path;
  {
    LinkHost host(link);
    EXPECT_TRUE(host.Exchange(1, code::kProbe, 0, 0, 0));
    EXPECT_TRUE(host.Exchange(2, code::kProbe, 0, 0, 1));
    EXPECT_TRUE(host.Exchange(1, code::kQueuePoint, 5, 1, 0));
    // Station 9 is not in --stations, so no frame should come back within the short wait. The
    // report later counts it as an absent station.
    EXPECT_FALSE(host.SendExpectingSilence(9, code::kProbe, 0, 0, 0));
  }
  // The host closed at the end of the block above, but the program still runs, so the report must
  // still hold its old content.
  EXPECT_EQ(ReadAll(report), "old report") << "replaced only when the bus stops";
  kill(program.pid, SIGTERM);
  // Exit code 0 shows that SIGTERM led to an orderly stop rather than death by the signal, which
  // Finish would return as -1.
  EXPECT_EQ(Finish(program), 0);
  EXPECT_EQ(ReadAll(victim), "precious");
  for (const std::string& name : planted) std::remove(name.c_str());
  std::remove((report + ".tmp").c_str());

  const std::string json = ReadAll(report);
  EXPECT_NE(json.find("\"address\": 1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"check\": \"xor\""), std::string::npos);
  EXPECT_NE(json.find("\"points_queued\": 1"), std::string::npos);
  EXPECT_NE(json.find("\"absent_station\": 1"), std::string::npos);
  EXPECT_NE(json.find("\"checks\": {\"crc\": "), std::string::npos);
  const std::string text = ReadAll(log);
  EXPECT_NE(text.find("RX 01 0E 00 00 00 00 68 0B  station 1 probe"), std::string::npos) << text;
  EXPECT_NE(text.find("TX 02 0E 00 00 00 00 02 0E  station 2"), std::string::npos);
  EXPECT_NE(text.find("no answer: station 9 absent"), std::string::npos);
  // access returns -1 once the link path no longer exists.
  EXPECT_EQ(access(link.c_str(), F_OK), -1) << "the link goes with the bus";
}

TEST(DriveSimProgram, HelpNamesEveryOptionAndBadOptionsFail) {
  Program help = Launch({"--help"});
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof line, help.out) != nullptr) text += line;
  // Exit code 0 for --help. The loop above has read the output to end of file, so the child cannot
  // block on a full pipe.
  EXPECT_EQ(Finish(help), 0);
  for (const char* option :
       {"--stations",     "--check",      "--link",       "--baud",         "--turnaround-us",
        "--frame-gap-ms", "--erase-ms",   "--save-ms",    "--drop",         "--corrupt",
        "--delay",        "--delay-ms",   "--wrong-echo", "--silent-after", "--lose",
        "--burst",        "--burst-bits", "--slip",       "--seed",         "--log",
        "--report",       "--keep",       "--lag-ms",     "--max-speed",    "--max-accel",
        "--help"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  // A station list of 0 is refused with exit code 2.
  Program bad = Launch({"--stations", "0"});
  EXPECT_EQ(Finish(bad), 2);

  // --link never replaces a file that is not a link.
  const std::string precious = ::testing::TempDir() + "drivesim-precious.txt";
  std::ofstream(precious) << "keep me";
  // Pointed at a regular file, --link makes the program exit with 1 and leave the file's content
  // as it was.
  Program refused = Launch({"--link", precious});
  EXPECT_EQ(Finish(refused), 1);
  EXPECT_EQ(ReadAll(precious), "keep me");
}

}  // namespace
}  // namespace qlx::sim::test
