// Why a call failed: LastComError() and LastComErrorMessage() after opens, reads and writes
// against pseudo-terminals, files and held devices.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/link/library_fixture.h"
#include "tests/link/pty_peer.h"
#include "tests/support/file_access.h"

namespace {

namespace fs = std::filesystem;
using kolvane_test::Frame;
using kolvane_test::Pty;

// Copies the message into a std::string so it can be searched and compared after later calls have
// changed the record.
std::string Message() { return LastComErrorMessage(); }

// Runs `body` on a thread of its own and waits for it; the library's record of that thread is
// its own.
void OnOtherThread(const std::function<void()>& body) { std::thread(body).join(); }

// Root opens a device in exclusive use (TIOCEXCL) all the same; without CAP_SYS_ADMIN the calling
// thread meets it as every other user does. Capabilities are a thread's own.
bool SetAdminCapability(bool on) {
  // Version 3 header; pid 0 names the calling thread, whose capabilities are the only ones read
  // and changed.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 keeps the capability bits in _LINUX_CAPABILITY_U32S_3 words; CAP_TO_INDEX picks the
  // word and CAP_TO_MASK the bit within it.
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  auto& effective = data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective;
  const bool had = (effective & CAP_TO_MASK(CAP_SYS_ADMIN)) != 0;
  // Already as asked: reports success without a capset call.
  if (had == on) return true;
  if (on) {
    effective |= CAP_TO_MASK(CAP_SYS_ADMIN);
  } else {
    effective &= ~CAP_TO_MASK(CAP_SYS_ADMIN);
  }
  // Only the effective set changes; the permitted set is left as it was, so the capability can be
  // switched back on later.
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A folder named after the process id, created at once and removed with all its contents when the
// object goes away.
class TempFolder {
 public:
  TempFolder()
      : path_(fs::temp_directory_path() / ("kolvane-reasons-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Unlike the frame tests, the port is not opened in SetUp; each test opens it only where it needs
// a port.
class LastErrorTest : public LibraryTest {
 protected:
  Pty pty_;
};

TEST_F(LastErrorTest, OpensThatFailSayWhy) {
  TempFolder folder;
  const fs::path file = folder.Path() / "plain-file";
  { std::ofstream(file) << "x"; }
  struct Case {
    std::string path;
    std::uint32_t baud;
    std::uint8_t byteSize;
    KolvaneError reason;
    std::string message;
  };
  // `message` is a part the full text must contain; for the folder only the reason is checked.
  const Case cases[] = {
      {"/nonexistent/ttyX", 115200, 8, KOLVANE_ERR_NO_DEVICE, "/nonexistent/ttyX: no such device"},
      {file.string(), 115200, 8, KOLVANE_ERR_NOT_SERIAL, file.string() + ": not a serial device"},
      {folder.Path().string(), 115200, 8, KOLVANE_ERR_NOT_SERIAL, ": not a serial device"},
      {"/dev/null", 115200, 8, KOLVANE_ERR_NOT_SERIAL, "/dev/null: not a serial device"},
      {"", 115200, 8, KOLVANE_ERR_BAD_ARGUMENT, "no device path given"},
      {pty_.Path(), 12345, 8, KOLVANE_ERR_UNSUPPORTED_SETTING,
       pty_.Path() + ": the device does not take these line settings"},
      // The settings are fine for the line discipline, but a pseudo-terminal keeps 8 data bits.
      {pty_.Path(), 9600, 7, KOLVANE_ERR_UNSUPPORTED_SETTING, "does not take these line settings"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenComPath(c.path.c_str(), c.baud, c.byteSize, 0, 0), 0) << c.path;
    EXPECT_EQ(LastComError(), c.reason) << c.path;
    // find, not equality: the library may add detail after the reason, such as the system's own
    // error text.
    EXPECT_NE(Message().find(c.message), std::string::npos) << Message();
  }
  // A null path is a bad argument, like the empty one.
  EXPECT_EQ(OpenComPath(nullptr, 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_BAD_ARGUMENT);

  // A success clears the record.
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(LastComError(), KOLVANE_OK);
  EXPECT_STREQ(LastComErrorMessage(), "");
}

// Another program holds the device for itself as the console does: its lock, and exclusive use,
// which every open but root's meets.
TEST_F(LastErrorTest, ADeviceHeldElsewhereIsInUse) {
  // O_NONBLOCK keeps the open from waiting and O_NOCTTY keeps the pseudo-terminal from becoming
  // this process's controlling terminal.
  const int holder = ::open(pty_.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // flock locks are advisory: the library has to look for the lock itself to report the device as
  // in use.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_IN_USE);
  EXPECT_NE(Message().find(pty_.Path() + ": in use by another program"), std::string::npos)
      << Message();

  // The lock is dropped so that exclusive use alone is tested next.
  ASSERT_EQ(::flock(holder, LOCK_UN), 0);
  // With TIOCEXCL set, further opens of the terminal are refused to every caller without
  // CAP_SYS_ADMIN.
  ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
  KolvaneError reason = KOLVANE_OK;
  bool withoutAdmin = false;
  // The capability is dropped on a thread of its own, so the main thread keeps it; the record read
  // there is that thread's.
  OnOtherThread([&] {
    withoutAdmin = SetAdminCapability(false);
    if (withoutAdmin) {
      EXPECT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 0);
      reason = LastComError();
    }
    // Restored whether or not the drop worked.
    SetAdminCapability(true);
  });
  ::ioctl(holder, TIOCNXCL);
  ::close(holder);
  // Without a thread that lost CAP_SYS_ADMIN the exclusive-use case proves nothing, so the test
  // stops here.
  ASSERT_TRUE(withoutAdmin) << "the test could not give up root's right to open a device in use";
  EXPECT_EQ(reason, KOLVANE_ERR_IN_USE);

  EXPECT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1) << "free again";
}

TEST_F(LastErrorTest, ADeviceTheUserMayNotOpenIsPermissionDenied) {
  // The original mode is kept to restore it afterwards.
  struct stat before {};
  ASSERT_EQ(::stat(pty_.Path().c_str(), &before), 0);
  // Mode 0: no permission bits at all for anyone.
  ASSERT_EQ(::chmod(pty_.Path().c_str(), 0), 0);
  KolvaneError reason = KOLVANE_OK;
  std::string message;
  bool ordinary = false;
  OnOtherThread([&] {
    // The change and its undoing by OpenFilesAsBefore happen on this thread only, before it ends.
    ordinary = qlx::test::OpenFilesAsOrdinaryUser();
    if (ordinary) {
      EXPECT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 0);
      reason = LastComError();
      message = LastComErrorMessage();
    }
    qlx::test::OpenFilesAsBefore();
  });
  ::chmod(pty_.Path().c_str(), before.st_mode & 07777);
  ASSERT_TRUE(ordinary) << "the test could not give up root's right to open any file";
  EXPECT_EQ(reason, KOLVANE_ERR_PERMISSION_DENIED);
  EXPECT_NE(message.find(pty_.Path() + ": permission denied"), std::string::npos) << message;
  // The message also names the dialout group.
  EXPECT_NE(message.find("dialout"), std::string::npos) << message;
}

TEST_F(LastErrorTest, ComNamesSayWhichDeviceTheyMeant) {
  TempFolder folder;
  // KOLVANE_PORT_DIR decides where COM names are looked up; the folder is empty, so COM13 is
  // missing.
  ASSERT_EQ(::setenv("KOLVANE_PORT_DIR", folder.Path().c_str(), 1), 0);
  EXPECT_EQ(OpenCom(13, 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NO_DEVICE);
  // The message names both the COM name and the path it was mapped to.
  EXPECT_NE(Message().find("COM13 (" + (folder.Path() / "COM13").string() + "): no such device"),
            std::string::npos)
      << Message();
  ::unsetenv("KOLVANE_PORT_DIR");
  // COM0 fails as an argument, and its message names no path at all.
  EXPECT_EQ(OpenCom(0, 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_BAD_ARGUMENT);
  EXPECT_EQ(Message(), "COM0: port numbers start at 1");
}

// The message is one line of bounded length whatever path it names, and the reason survives a
// long path.
TEST_F(LastErrorTest, TheMessageIsOneBoundedLine) {
  const std::string withNewline = "/nonexistent/a\nb\x1b[2J";
  EXPECT_EQ(OpenComPath(withNewline.c_str(), 115200, 8, 0, 0), 0);
  // Each control byte, the newline and the escape, becomes '?', while "[2J" stays as plain text.
  EXPECT_EQ(Message(), "/nonexistent/a?b?[2J: no such device (No such file or directory)");

  // 3000 characters of path, far more than fits in one message.
  const std::string longPath = "/nonexistent/" + std::string(3000, 'x');
  EXPECT_EQ(OpenComPath(longPath.c_str(), 115200, 8, 0, 0), 0);
  const std::string message = Message();
  EXPECT_LE(message.size(), 511u);
  // The path is cut and marked with "...", while the reason after it stays whole.
  EXPECT_TRUE(message.ends_with("xxx...: no such device (No such file or directory)")) << message;

  // A cut never splits a character.
  const std::string wide = "/nonexistent/" + std::string(1, 'x') + [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xE4\xB8\xB2";  // 串
    return text;
  }();
  EXPECT_EQ(OpenComPath(wide.c_str(), 115200, 8, 0, 0), 0);
  const std::string cut = Message();
  const std::size_t dots = cut.find("...");
  ASSERT_NE(dots, std::string::npos) << cut;
  // The bytes between "/nonexistent/x" and "..." must come in threes, that is whole characters
  // only.
  EXPECT_EQ((dots - std::string("/nonexistent/x").size()) % 3, 0u) << cut;
}

TEST_F(LastErrorTest, OnlyPortAndFrameCallsChangeTheRecord) {
  EXPECT_EQ(OpenComPath("/nonexistent/ttyX", 115200, 8, 0, 0), 0);
  const std::string failure = Message();
  // A caller may clean up before it asks.
  char text[16] = "a b";
  CloseCom();
  EXPECT_EQ(IsOpenCom(), 0);
  EXPECT_EQ(ParityCheck(), 1);
  ReadSpaceTxt(text, 0);
  ExitLib();
  // Neither ExitLib nor InitLib clears the record.
  InitLib();
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NO_DEVICE);
  EXPECT_EQ(Message(), failure);

  // Each thread has a record of its own.
  OnOtherThread([] {
    EXPECT_EQ(LastComError(), KOLVANE_OK);
    EXPECT_STREQ(LastComErrorMessage(), "");
    // This thread's own record turns to NOT_OPEN while the main thread's stays as it was.
    EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_OPEN);
  });
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NO_DEVICE);

  // A port is open before the failed open that follows it.
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  EXPECT_EQ(OpenComPath("/nonexistent/ttyX", 115200, 8, 0, 0), 0);
  EXPECT_EQ(SetTimeCont(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_OPEN) << "the failed open closed the old port";
}

TEST_F(LastErrorTest, CallsWithoutAPortSayWhatIsMissing) {
  std::uint8_t block[8] = {};
  std::uint32_t count = 0;
  std::uint16_t word1 = 0, word2 = 0;
  // Each call fails with 0 and no port; ReadComWithin fails with -1, so its lambda maps -1 to 0 to
  // fit the loop.
  const std::function<int()> calls[] = {
      [&] { return SetTimeCont(1, 2, 3, 4, 5); },
      [&] { return ReadCom(block, &count); },
      [&] { return ReadComWithin(block, 8, 0) == -1 ? 0 : 1; },
      [&] { return WriteCom(block); },
      [&] { return SendData(1, 0x0E, 0, 0, 0); },
      [&] { return RecivedData(1, 0x0E, &word1, &word2, 0); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_OPEN);
    EXPECT_EQ(Message(), "no port is open");
  }
  // After ExitLib the same calls, and both opens below, report NOT_INITIALISED instead of
  // NOT_OPEN.
  ExitLib();
  for (const auto& call : calls) {
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_INITIALISED);
  }
  EXPECT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_INITIALISED);
  EXPECT_EQ(OpenCom(1, 115200, 8, 0, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_NOT_INITIALISED);
  // Initialised again for the rest of the test and for the fixture.
  InitLib();

  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  // With a port open, every null output or buffer is a bad argument.
  const std::function<int()> nullCalls[] = {
      [&] { return ReadCom(nullptr, &count); },
      [&] { return ReadCom(block, nullptr); },
      [&] { return ReadComWithin(nullptr, 8, 0) == -1 ? 0 : 1; },
      [&] { return WriteCom(nullptr); },
      [&] { return RecivedData(1, 0x0E, nullptr, &word2, 0); },
  };
  for (const auto& call : nullCalls) {
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_BAD_ARGUMENT);
  }
}

TEST_F(LastErrorTest, ReadsAndAnswersTellTimeOutsWrongChecksAndALostDevice) {
  ASSERT_EQ(OpenComPath(pty_.Path().c_str(), 115200, 8, 0, 0), 1);
  ASSERT_EQ(SetTimeCont(0, 0, 1, 0, 0), 1);  // a read of nothing ends at once
  std::uint16_t word1 = 0, word2 = 0;

  // A time-out is no failure of ReadCom, but no answer for RecivedData.
  std::uint8_t block[8] = {};
  std::uint32_t count = 99;
  // ReadCom succeeds with nothing to read, and the record stays clear.
  EXPECT_EQ(ReadCom(block, &count), 1);
  EXPECT_EQ(LastComError(), KOLVANE_OK);
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_TIMED_OUT);
  EXPECT_EQ(Message(), pty_.Path() + ": no answer within the read time-out");
  // ReadComWithin reports 0 bytes, not -1, when the time-out passes with nothing read.
  EXPECT_EQ(ReadComWithin(block, 8, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_OK);

  // Complete answers, one with a wrong check; the written wait leaves nothing to the scheduler.
  kolvane_test::Bytes wrong = Frame(1, 0x0E, 1, 2, 0);
  // Flipping every bit of the last byte spoils the check while the frame stays eight bytes long.
  wrong[7] ^= 0xFF;
  pty_.Deliver(wrong);
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 0);
  EXPECT_EQ(LastComError(), KOLVANE_ERR_BAD_CHECK);
  pty_.Deliver(Frame(1, 0x0E, 1, 2, 0));
  EXPECT_EQ(RecivedData(1, 0x0E, &word1, &word2, 0), 1);
  EXPECT_EQ(LastComError(), KOLVANE_OK);
  EXPECT_EQ(SendData(1, 0x0E, 0, 0, 0), 1);
  EXPECT_EQ(LastComError(), KOLVANE_OK);

  // The drive end goes away, as when an adapter is pulled: every read and write says so.
  pty_.CloseMaster();
  const std::function<int()> calls[] = {
      [&] { return ReadCom(block, &count); },
      [&] { return ReadComWithin(block, 8, 0) == -1 ? 0 : 1; },
      [&] { return WriteCom(block); },
      [&] { return SendData(1, 0x0E, 0, 0, 0); },
      [&] { return RecivedData(1, 0x0E, &word1, &word2, 0); },
  };
  // Every call after the loss fails the same way, not only the first one that meets it.
  for (const auto& call : calls) {
    EXPECT_EQ(call(), 0);
    EXPECT_EQ(LastComError(), KOLVANE_ERR_PORT_LOST);
    EXPECT_NE(Message().find(pty_.Path() + ": the device failed or went away"), std::string::npos)
        << Message();
  }
}

}  // namespace
