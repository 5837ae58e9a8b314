// Opening, configuring, holding and releasing the port.
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/link/library_fixture.h"
#include "tests/link/pty_peer.h"

// posix_spawn is given this process's environment, so the probe sees the same variables as the
// test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kolvane_test::CanTakeDevice;
using kolvane_test::Pty;

// The fixture member Pty is destroyed after TearDown has run CloseCom, so the port is released
// before its device goes away.
class PortTest : public LibraryTest {
 protected:
  // The slave descriptor shares the terminal's settings with the library's descriptor, so what the
  // library set is visible here. A failed tcgetattr records a test failure and yields a zeroed
  // record.
  termios LineSettings() const {
    termios tio{};
    EXPECT_EQ(::tcgetattr(pty_.Slave(), &tio), 0);
    return tio;
  }
  Pty pty_;
};

// Opens `path` from a separate process through the library; true when that open succeeded.
bool OtherProcessCanOpen(const std::string& path) {
  char* argv[] = {const_cast<char*>(KOLVANE_OPEN_PROBE), const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  if (::posix_spawn(&child, KOLVANE_OPEN_PROBE, nullptr, nullptr, argv, environ) != 0) {
    ADD_FAILURE() << "cannot start " << KOLVANE_OPEN_PROBE;
    return false;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  // The probe exits 0 only when its OpenComPath returned 1. A non-zero exit or death by a signal
  // counts as false, and death by a signal also fails the test.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(PortTest, OpensRawWithTheSettingsQlxUses) {
  ASSERT_EQ(IsOpenCom(), 0);
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(IsOpenCom(), 1);
  const termios tio = LineSettings();
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  CloseCom();
  EXPECT_EQ(IsOpenCom(), 0);
  CloseCom();  // nothing open: nothing happens
  EXPECT_EQ(IsOpenCom(), 0);
}

TEST_F(PortTest, LineSettingsReachTheDevice) {
  struct Case {
    std::uint32_t baud;
    std::uint8_t byteSize, parity, stopBits;
    speed_t speed;
    bool stopBitsTwo;
  };
  // The rows run in order on one device without closing, so stop bits 3 keep the previous state.
  // After 19200 (0) clears CSTOPB, 38400 (3) leaves it clear. After 57600 (2) sets it, 115200 (3)
  // keeps it set.
  const Case cases[] = {
      {9600, 8, 0, 2, B9600, true},    {19200, 8, 0, 0, B19200, false},
      {38400, 8, 0, 3, B38400, false},  // keeps what the previous open set
      {57600, 8, 0, 2, B57600, true},  {115200, 8, 3, 3, B115200, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(OpenComPath(pty_.Path().c_str(), c.baud, c.byteSize, c.parity, c.stopBits), 1)
        << c.baud;
    const termios tio = LineSettings();
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBitsTwo) << c.baud;
  }
}

TEST_F(PortTest, SettingsTheDeviceDoesNotTakeFail) {
  struct Case {
    std::uint32_t baud;
    std::uint8_t byteSize, parity, stopBits;
  };
  const Case cases[] = {
      {12345, 8, 0, 0},  // no such rate
      {9600, 9, 0, 0},   // no such size
      {9600, 8, 0, 1},   // no such stop bits with 8 data bits
      {9600, 7, 0, 0},   // a pseudo-terminal carries 8 data bits only
      {9600, 8, 2, 0},   // and no parity
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenComPath(pty_.Path().c_str(), c.baud, c.byteSize, c.parity, c.stopBits), 0)
        << c.baud << " " << int(c.byteSize) << " " << int(c.parity) << " " << int(c.stopBits);
    EXPECT_EQ(IsOpenCom(), 0);
    // CanTakeDevice takes a flock, so this shows the failed open left no lock behind.
    EXPECT_TRUE(CanTakeDevice(pty_.Path())) << "a failed open must release the device";
  }
}

TEST_F(PortTest, PathsThatAreNoTerminalFail) {
  const fs::path file =
      fs::temp_directory_path() / ("kolvane-not-a-tty-" + std::to_string(::getpid()));
  { std::ofstream(file) << "x"; }
  // Each path is refused for a different reason: a device that is not a terminal, a regular file,
  // a directory, a missing path and an empty string; a null pointer follows.
  const std::string paths[] = {"/dev/null", file.string(), fs::temp_directory_path().string(),
                               "/nonexistent/ttyX", ""};
  for (const std::string& path : paths) {
    EXPECT_EQ(OpenComPath(path.c_str(), 115200, 8, 0, 0), 0) << path;
    EXPECT_EQ(IsOpenCom(), 0);
  }
  EXPECT_EQ(OpenComPath(nullptr, 115200, 8, 0, 0), 0);
  fs::remove(file);
}

TEST_F(PortTest, SecondOpenFailsInThisAndOtherProcesses) {
  // The probe must succeed while nothing is open, so a later false means the lock and not a broken
  // probe.
  ASSERT_TRUE(OtherProcessCanOpen(pty_.Path()));  // the probe itself works
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  // A flock held on one open file description blocks a new descriptor even in the same process, so
  // this check needs no second process.
  EXPECT_FALSE(CanTakeDevice(pty_.Path()));
  EXPECT_FALSE(OtherProcessCanOpen(pty_.Path()));
  CloseCom();
  EXPECT_TRUE(CanTakeDevice(pty_.Path()));
  EXPECT_TRUE(OtherProcessCanOpen(pty_.Path()));
}

// Each OpenComPath closes the current port first, whether or not the new open succeeds; OpenCom
// with port 0 does the same.
TEST_F(PortTest, OpenClosesTheOldPortEvenWhenTheNewOneFails) {
  Pty second;
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  ASSERT_EQ(OpenComPath(second.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_TRUE(CanTakeDevice(pty_.Path()));
  EXPECT_FALSE(CanTakeDevice(second.Path()));

  EXPECT_EQ(OpenComPath("/nonexistent/ttyX", 115200, 8, 0, 0), 0);
  EXPECT_EQ(IsOpenCom(), 0);
  EXPECT_TRUE(CanTakeDevice(second.Path()));

  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(OpenCom(0, 115200, 8, 0, 0), 0);
  EXPECT_TRUE(CanTakeDevice(pty_.Path()));
}

// OpenCom(n) resolves "COMn" inside the directory named by KOLVANE_PORT_DIR; here COM12 is a
// symlink to the pseudo-terminal.
TEST_F(PortTest, OpenComFollowsComAliasDirectory) {
  const fs::path dir = fs::temp_directory_path() / ("kolvane-ports-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::create_symlink(pty_.Path(), dir / "COM12");
  ASSERT_EQ(::setenv("KOLVANE_PORT_DIR", dir.c_str(), 1), 0);

  EXPECT_EQ(OpenCom(12, 115200, 8, 0, 0), 1);
  EXPECT_FALSE(CanTakeDevice(pty_.Path()));
  EXPECT_EQ(OpenCom(13, 115200, 8, 0, 0), 0);  // no such alias
  EXPECT_EQ(IsOpenCom(), 0);
  // A negative port number fails like a missing alias.
  EXPECT_EQ(OpenCom(-1, 115200, 8, 0, 0), 0);

  ::unsetenv("KOLVANE_PORT_DIR");
  // remove_all removes only the symlink, not the pseudo-terminal it points to.
  fs::remove_all(dir);
}

TEST_F(PortTest, SetTimeContNeedsAnOpenPort) {
  EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 0);
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 1);
}

// After ExitLib the descriptor and its lock stay held and IsOpenCom still reports 1; only CloseCom
// releases them.
TEST_F(PortTest, ExitLibLeavesThePortOpen) {
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  ExitLib();
  EXPECT_EQ(IsOpenCom(), 1);
  EXPECT_FALSE(CanTakeDevice(pty_.Path()));
  // Without a port object the port cannot be used, but it can still be released.
  std::uint8_t block[8] = {};
  // The count starts at 99 to show that a failed read sets it to 0.
  std::uint32_t count = 99;
  EXPECT_EQ(WriteCom(block), 0);
  EXPECT_EQ(ReadCom(block, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 0);
  CloseCom();
  EXPECT_EQ(IsOpenCom(), 0);
  EXPECT_TRUE(CanTakeDevice(pty_.Path()));
}

TEST_F(PortTest, DeviceThatGoesAwayFailsReadsAndWrites) {
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  ASSERT_EQ(SetTimeCont(0, 0, 0, 0, 0), 1);  // without the failure the read would wait forever
  // With the master closed, reads and writes on the library's end are expected to fail.
  pty_.CloseMaster();
  std::uint8_t block[8] = {};
  std::uint32_t count = 99;
  EXPECT_EQ(ReadCom(block, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(WriteCom(block), 0);
  std::uint16_t word1 = 5, word2 = 6;
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  // A failed receive leaves the output words as they were.
  EXPECT_EQ(word1, 5);
  CloseCom();
  EXPECT_EQ(IsOpenCom(), 0);
}

// This test has no fixture: it exits the library before any call, so every entry point runs
// without an initialised library.
TEST(PortWithoutLibrary, EverythingFailsQuietly) {
  CloseCom();
  ExitLib();
  Pty pty;
  std::uint8_t block[8] = {};
  std::uint32_t count = 99;
  std::uint16_t word1 = 7, word2 = 8;
  EXPECT_EQ(OpenComPath(pty.Path().c_str(), 115200, 8, 0, 0), 0);
  EXPECT_EQ(OpenCom(1, 115200, 8, 0, 0), 0);
  EXPECT_EQ(IsOpenCom(), 0);
  EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(ReadCom(block, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(WriteCom(block), 0);
  EXPECT_EQ(SendData(1, 0x0E, 0, 0, 0), 0);
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  EXPECT_EQ(word1, 7);
  EXPECT_EQ(ParityCheck(), 0);
  CloseCom();
}

TEST_F(PortTest, NullPointersAndNoPortFail) {
  std::uint8_t block[8] = {};
  std::uint32_t count = 99;
  std::uint16_t word = 0;
  EXPECT_EQ(ReadCom(block, &count), 0);  // no port open
  EXPECT_EQ(WriteCom(block), 0);
  EXPECT_EQ(SendData(1, 0x0E, 0, 0, 0), 0);
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(ReadCom(nullptr, &count), 0);
  EXPECT_EQ(ReadCom(block, nullptr), 0);
  EXPECT_EQ(WriteCom(nullptr), 0);
  EXPECT_EQ(RecivedData(1, 0x0E, nullptr, &word, 0), 0);
  EXPECT_EQ(RecivedData(1, 0x0E, &word, nullptr, 0), 0);
  // The refused calls sent no byte towards the drive end.
  EXPECT_TRUE(pty_.ReadAvailable().empty());
}

}  // namespace
