// Files replaced through a temporary file beside them: links planted at the temporary name are
// never followed, and temporary files a killed writer left behind go at the next write.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using qlx::platform::AtomicFileWriter;
using qlx::platform::NextTemporaryPath;
using qlx::platform::ReplaceFileAtomically;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as empty text.
std::string Load(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Store(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

// A process id that no process has: that of a child that has ended.
pid_t EndedProcess() {
  // Reaping the child with waitpid frees its id; left unreaped, the ended child would still hold
  // it as a zombie.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Sorted so a listing can be compared with a literal vector whatever order the directory gives;
// names starting with a dot are included.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets its own directory holding "victim" with the text "precious"; the links the tests
// plant point at it, so an unchanged victim shows no write went through them.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qlx-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    victim_ = dir_ / "victim";
    Store(victim_, "precious");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path victim_;
};

TEST_F(AtomicFileTest, ALinkPlantedAtTheTemporaryNameIsNeitherOpenedNorFollowed) {
  for (const bool targetExists : {false, true}) {
    const fs::path target = dir_ / (targetExists ? "old.txt" : "new.txt");
    if (targetExists) Store(target, "old");
    // The link sits at the very name the next write would use for its temporary file, beside the
    // target; the write still succeeds, replaces the target with a regular file and leaves the
    // link and the victim as they were.
    const fs::path planted = NextTemporaryPath(target);
    EXPECT_EQ(planted.parent_path(), target.parent_path());
    fs::create_symlink(victim_, planted);

    ReplaceFileAtomically(target, "new content");
    EXPECT_EQ(Load(target), "new content");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(Load(victim_), "precious");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(fs::read_symlink(planted), victim_);
    fs::remove(planted);
  }
  // A dangling link is no way in either.
  const fs::path target = dir_ / "dangling.txt";
  const fs::path planted = NextTemporaryPath(target);
  // Opening a dangling link for writing would create the file it names, so the check is that
  // would-be-created never appears.
  fs::create_symlink(dir_ / "would-be-created", planted);
  ReplaceFileAtomically(target, "x");
  EXPECT_FALSE(fs::exists(dir_ / "would-be-created"));
  EXPECT_EQ(Load(target), "x");
}

// A writer dropped before Commit keeps the old target and removes its temporary file; a committed
// one gives the target all its writes in order, and until Commit the target is untouched.
TEST_F(AtomicFileTest, AWriterDestroyedBeforeItsCommitLeavesTheTargetAndNoTemporaryFile) {
  const fs::path target = dir_ / "kept.txt";
  Store(target, "old");
  {
    AtomicFileWriter writer(target);
    writer.Write("half of the new");
    EXPECT_TRUE(fs::exists(writer.TemporaryPath()));
  }
  EXPECT_EQ(Load(target), "old");
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"kept.txt", "victim"}));

  AtomicFileWriter writer(target);
  writer.Write("whole ");
  writer.Write("new");
  EXPECT_EQ(Load(target), "old");
  writer.Commit();
  EXPECT_TRUE(writer.Committed());
  EXPECT_EQ(Load(target), "whole new");
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"kept.txt", "victim"}));
}

TEST_F(AtomicFileTest, AWriterKilledBeforeItsRenameLeavesATemporaryFileTheNextWriteRemoves) {
  const fs::path target = dir_ / "SysConfig.ini";
  Store(target, "[CUSTOM]\nPARAM1=old\n");
  // The child kills itself with a signal, so no destructor runs and its half-written temporary
  // file stays behind under the child's id.
  const pid_t writer = ::fork();
  if (writer == 0) {
    AtomicFileWriter half(target);
    half.Write("[CUSTOM]\nPARAM1=ne");
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Temporary names begin with a dot, which sorts before letters, so the leftover is the first of
  // the three entries: leftover, target and victim.
  const std::string leftover = ".SysConfig.ini.tmp-" + std::to_string(writer) + "-";
  const std::vector<std::string> left = Names(dir_);
  ASSERT_EQ(left.size(), 3U);
  EXPECT_EQ(left[0].rfind(leftover, 0), 0U) << left[0];
  EXPECT_EQ(Load(target), "[CUSTOM]\nPARAM1=old\n");

  ReplaceFileAtomically(target, "[CUSTOM]\nPARAM1=new\n");
  EXPECT_EQ(Load(target), "[CUSTOM]\nPARAM1=new\n");
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"SysConfig.ini", "victim"}));
}

// Only one candidate goes: a regular file named with a dot, the target's name, an ended process id
// and a numeric suffix. A live writer's file, a link, a wrong or missing suffix, another file's
// name and a name without the dot all stay.
TEST_F(AtomicFileTest, OnlyOwnTemporaryFilesOfEndedWritersAreRemoved) {
  const fs::path target = dir_ / "out.csv";
  const std::string ended = std::to_string(EndedProcess());
  // The parent of the test process is running while the test runs, so this id stands for a writer
  // at work.
  const std::string alive = std::to_string(::getppid());
  const struct {
    std::string name;
    bool link;
    bool removed;
  } entries[] = {
      {".out.csv.tmp-" + ended + "-7", false, true},   // a killed writer's
      {".out.csv.tmp-" + alive + "-7", false, false},  // a writer at work
      {".out.csv.tmp-" + ended + "-8", true, false},   // a link: not ours to remove
      {".out.csv.tmp-" + ended + "-x", false, false},  // not a name we give
      {".out.csv.tmp-" + ended, false, false},
      {".other.csv.tmp-" + ended + "-7", false, false},  // another file's
      {"out.csv.tmp-" + ended + "-7", false, false},
  };
  for (const auto& e : entries) {
    if (e.link) {
      fs::create_symlink(victim_, dir_ / e.name);
    } else {
      Store(dir_ / e.name, "left");
    }
  }
  EXPECT_EQ(qlx::platform::RemoveLeftoverTemporaries(target), 1U);
  for (const auto& e : entries)
    EXPECT_EQ(fs::exists(fs::symlink_status(dir_ / e.name)), !e.removed) << e.name;
  EXPECT_EQ(Load(victim_), "precious");
}

TEST_F(AtomicFileTest, FailuresNameTheFileAndLeaveNothingBehind) {
  EXPECT_THROW(ReplaceFileAtomically(dir_ / "absent" / "x", "x"), qlx::platform::FileWriteError);
  EXPECT_THROW(ReplaceFileAtomically("", "x"), qlx::platform::FileWriteError);
  // Root is not held back by directory permissions, so the locked-directory case runs only for
  // other users.
  if (::geteuid() != 0) {
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    try {
      ReplaceFileAtomically(locked / "x", "x");
      ADD_FAILURE();
    } catch (const qlx::platform::FileWriteError& error) {
      // The error message has to name the path that could not be written.
      EXPECT_NE(std::string(error.what()).find((locked / "x").string()), std::string::npos);
    }
    ::chmod(locked.c_str(), 0700);
  }
  // No failed attempt may leave a temporary file or directory behind.
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"victim"})) << "nothing but the victim";
}

// A file the user keeps as a symbolic link (a settings file in a folder of its own, say) stays a
// link: the file it names is replaced, beside which the temporary file is made.
TEST_F(AtomicFileTest, ATargetThatIsALinkStaysOneAndTheFileItNamesIsReplaced) {
  // Trace: links/a holds ../other/real, resolved against the links folder, so other/real is
  // replaced; a chain is followed to its end, and a link to a missing file creates that file.
  const fs::path other = dir_ / "other";
  fs::create_directory(other);
  Store(other / "real", "old");
  fs::create_directory(dir_ / "links");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    fs::path replaced;
  } cases[] = {
      {"relative link into another folder", {{"links/a", "../other/real"}}, other / "real"},
      {"chain of links",
       {{"links/b", "c"}, {"links/c", (other / "real").string()}},
       other / "real"},
      {"link to a file not there yet", {{"links/d", "../other/new"}}, other / "new"},
  };
  for (const auto& c : cases) {
    for (const auto& [link, names] : c.links) fs::create_symlink(names, dir_ / link);
    const fs::path target = dir_ / c.links.front().first;
    ReplaceFileAtomically(target, c.name);
    EXPECT_EQ(Load(c.replaced), c.name);
    for (const auto& [link, names] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / link)) << c.name;
      EXPECT_EQ(fs::read_symlink(dir_ / link), names) << c.name;
    }
  }
  // The temporary file is made beside the named file in other and is gone after the rename.
  EXPECT_EQ(Names(other), (std::vector<std::string>{"new", "real"})) << "no temporary file left";
  EXPECT_EQ(Names(dir_ / "links"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Where no file can be named through the link, the write fails and leaves the links as they were.
TEST_F(AtomicFileTest, ALinkThatNamesNoFileFailsTheWrite) {
  // Three ways for a link to name no writable file: a loop, a directory and a path whose folder is
  // missing; each message is "cannot write", the path given and the system's error text.
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("folder", dir_ / "to-folder");
  fs::create_symlink("missing/file", dir_ / "to-missing-folder");
  const std::pair<const char*, const char*> cases[] = {
      {"loop-a", "Too many levels of symbolic links"},
      {"to-folder", "Is a directory"},
      {"to-missing-folder", "No such file or directory"},
  };
  for (const auto& [name, reason] : cases) {
    try {
      ReplaceFileAtomically(dir_ / name, "x");
      ADD_FAILURE() << name;
    } catch (const qlx::platform::FileWriteError& error) {
      EXPECT_EQ(std::string(error.what()),
                "cannot write " + (dir_ / name).string() + ": " + reason);
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"folder", "loop-a", "loop-b", "to-folder",
                                                   "to-missing-folder", "victim"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

// In a sticky folder anyone may write to (/tmp), a link that someone else planted is not
// followed, as the kernel would not follow it either; one of the user's own is.
TEST_F(AtomicFileTest, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
  const fs::path shared = dir_ / "shared";
  fs::create_directory(shared);
  // Sticky and writable by everyone, like a shared temporary folder.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path planted = shared / "report.json";
  fs::create_symlink(victim_, planted);
  // Any user id other than the test's own serves as another user; giving the link to it needs
  // privileges, without which the test is skipped.
  const uid_t stranger = ::geteuid() + 4242;
  if (::lchown(planted.c_str(), stranger, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "giving a link away needs the right to change owners";
  }
  try {
    ReplaceFileAtomically(planted, "report");
    ADD_FAILURE();
  } catch (const qlx::platform::FileWriteError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write " + planted.string() + ": Permission denied");
  }
  EXPECT_EQ(Load(victim_), "precious");
  EXPECT_TRUE(fs::is_symlink(planted));

  const fs::path own = shared / "own.json";
  fs::create_symlink(victim_, own);
  // A link the user owns in the same folder is followed: the victim gets the new text and the link
  // stays.
  ReplaceFileAtomically(own, "mine");
  EXPECT_EQ(Load(victim_), "mine");
  EXPECT_TRUE(fs::is_symlink(own));
}

}  // namespace
