/*
 * Checks reading and writing keys in an INI-style settings file kept in a private temporary
 * directory. Reads match section and key names ignoring case and surrounding blanks, take the
 * first match, trim the value, strip a pair of enclosing quotes, and fall back to the caller's
 * default. Writes rewrite the whole file, edit only the first matching line, append new keys at
 * the end of their section, keep the file's mode and any link to it, and refuse entries that would
 * not read back as given. Files past 1 MiB, and devices, are neither read nor written.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using qlx::platform::ReadProfileString;
using qlx::platform::WriteProfileString;
using qlx::platform::WriteProfileStrings;

namespace {

// Read passes "<default>" as the fallback so a missing key can be told apart from an empty value.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qlx-profile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "settings.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Store(const std::string& content) const {
    std::ofstream out(file_, std::ios::binary);
    out << content;
  }
  std::string Load() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Read(const char* section, const char* key) const {
    return ReadProfileString(file_, section, key, "<default>");
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(ProfileTest, LookupFollowsProfileRules) {
  Store(
      "\xEF\xBB\xBF"
      "orphan=outside any section\r\n"
      "[Custom]\r\n"
      "; Param1=a comment, not a key\r\n"
      "  Param1 =  first value  \r\n"
      "PARAM1=second value\r\n"
      "Quoted=\"  kept blanks  \"\r\n"
      "Single='x'\r\n"
      "Half=\"open\r\n"
      "Empty=\r\n"
      "NoEquals\r\n"
      "[ other ]\n"
      "Param1=other section\n"
      "[CUSTOM]\n"
      "Param1=duplicate section\n"
      "Later=only in the duplicate\n"
      "[Unicode]\n"
      "名称=参数值\n");

  // Later shows a repeated section header continues the same section, and orphan, above any
  // header, belongs to none.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Param1 first appears in the commented line, which is skipped; the next, "  Param1 =  first
  // value  ", wins over PARAM1 and reads as "first value".
  const Case cases[] = {
      {"custom", "param1", "first value"},  // names ignore case; the first match wins
      {" CUSTOM ", " Param1 ", "first value"},
      {"Custom", "Quoted", "  kept blanks  "},
      {"Custom", "Single", "x"},
      {"Custom", "Half", "\"open"},
      {"Custom", "Empty", ""},
      {"Custom", "NoEquals", "<default>"},
      {"Custom", "orphan", "<default>"},
      {"Custom", "Later", "only in the duplicate"},
      {"Other", "param1", "other section"},
      {"Unicode", "名称", "参数值"},
      {"Missing", "Param1", "<default>"},
      {"Custom", "Missing", "<default>"},
      {"", "Param1", "<default>"},
      {"Custom", "", "<default>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
  }
}

TEST_F(ProfileTest, MissingFileGivesDefault) { EXPECT_EQ(Read("Custom", "Param1"), "<default>"); }

// Only the first PARAM1 line is rewritten, spelled as in the call and without blanks around '=';
// the shadowed duplicate, the other section and the CRLF endings are kept.
TEST_F(ProfileTest, WriteReplacesOnlyTheMatchingLine) {
  const std::string before =
      "; settings\r\n[CUSTOM]\r\nPARAM1 = "
      "1\r\nparam1=shadowed\r\nPARAM2=2\r\n\r\n[Next]\r\nPARAM1=n\r\n";
  Store(before);
  ASSERT_TRUE(WriteProfileString(file_, "custom", "Param1", "115200"));
  EXPECT_EQ(Load(),
            "; "
            "settings\r\n[CUSTOM]\r\nParam1=115200\r\nparam1=shadowed\r\nPARAM2=2\r\n\r\n[Next]"
            "\r\nPARAM1=n\r\n");
  EXPECT_EQ(Read("CUSTOM", "PARAM1"), "115200");
}

// New keys go after the last key of their section, ahead of the blank line between sections, and a
// last line without a newline gets one.
TEST_F(ProfileTest, WriteAppendsKeyAtEndOfItsSection) {
  Store("[A]\nx=1\n\n[B]\ny=2");
  ASSERT_TRUE(WriteProfileString(file_, "a", "z", "3"));
  ASSERT_TRUE(WriteProfileString(file_, "B", "w", "4"));
  EXPECT_EQ(Load(), "[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n");
}

// A missing file is created and each new section follows a blank line; the value is written with
// its blanks but read back trimmed.
TEST_F(ProfileTest, WriteCreatesFileAndSections) {
  ASSERT_TRUE(WriteProfileString(file_, "CUSTOM", "PARAM1", "COM3"));
  ASSERT_TRUE(WriteProfileString(file_, "Second", "Key", "  padded  "));
  EXPECT_EQ(Load(), "[CUSTOM]\nPARAM1=COM3\n\n[Second]\nKey=  padded  \n");
  EXPECT_EQ(Read("CUSTOM", "PARAM1"), "COM3");
  EXPECT_EQ(Read("Second", "Key"), "padded");  // values are read back trimmed

  // Only the settings file is left in the directory: the temporary file was renamed over it.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

// Each case would read back differently or not at all: a line break in the value, '=' in the key,
// ']' or a line break in the section, a key that begins like a header or a comment, or an empty
// name.
TEST_F(ProfileTest, RejectedWritesLeaveFileUntouched) {
  const std::string before = "[S]\nk=v\n";
  Store(before);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"", "k", "v"},         {"S", "", "v"},    {"S", "k", "two\nlines"},
      {"S", "k", "cr\rhere"}, {"S", "a=b", "v"}, {"S]", "k", "v"},
      {"S\n[T", "k", "v"},    {"S", "[k", "v"},  {"S", ";k", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WriteProfileString(file_, c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(Load(), before);
}

// Written through a link, the link stays and the file it names is rewritten with its 0640 mode
// kept.
TEST_F(ProfileTest, WriteKeepsModeAndLink) {
  Store("[S]\nk=v\n");
  ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
  const fs::path link = dir_ / "link.ini";
  fs::create_symlink(file_, link);

  ASSERT_TRUE(WriteProfileString(link, "S", "k", "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Load(), "[S]\nk=new\n");
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, WriteFailsWhenDirectoryIsMissing) {
  EXPECT_FALSE(WriteProfileString(dir_ / "absent" / "x.ini", "S", "k", "v"));
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

// An existing key is changed in place and new keys follow it in the order given; an empty value is
// stored.
TEST_F(ProfileTest, SeveralKeysGoInOneRewriteOrNotAtAll) {
  Store("; kept\r\n[custom]\r\nparam2=old\r\n[other]\r\nx=1\r\n");
  const qlx::platform::ProfileEntry entries[] = {{"PARAM1", "a"}, {"param2", "b"}, {"PARAM3", ""}};
  ASSERT_TRUE(WriteProfileStrings(file_, "CUSTOM", entries));
  EXPECT_EQ(Load(), "; kept\r\n[custom]\r\nparam2=b\r\nPARAM1=a\r\nPARAM3=\r\n[other]\r\nx=1\r\n");

  // One unstorable entry leaves the whole file as it was.
  const std::string before = Load();
  // The second entry has '=' in its key, so the first entry is not written either.
  const qlx::platform::ProfileEntry bad[] = {{"PARAM1", "changed"}, {"a=b", "x"}};
  EXPECT_FALSE(WriteProfileStrings(file_, "CUSTOM", bad));
  EXPECT_EQ(Load(), before);
}

}  // namespace

namespace {

using qlx::platform::ProfileFileState;
using qlx::platform::ProfileFileStateOf;

// A settings file is a few hundred bytes; one past 1 MiB is not read, so a wrong file (a log, a
// device) can neither fill the memory nor hold the program up, and it is never written over.
TEST_F(ProfileTest, AFileTooLargeIsNeitherReadNorWritten) {
  Store("[Custom]\nParam1=kept\n");
  EXPECT_EQ(ProfileFileStateOf(file_), ProfileFileState::Readable);
  // resize_file pads with zero bytes after the stored text, so the key is still found at exactly 1
  // MiB.
  fs::resize_file(file_, 1024 * 1024);
  EXPECT_EQ(ProfileFileStateOf(file_), ProfileFileState::Readable) << "the limit itself is fine";
  EXPECT_EQ(Read("Custom", "Param1"), "kept");
  // One line of 50 MB, as a damaged SysConfig.ini had (sparse: its size is all there is to it).
  fs::resize_file(file_, 50 * 1024 * 1024);
  // Past 1 MiB the state is TooLarge, reads give the default and writes fail without touching the
  // file.
  EXPECT_EQ(ProfileFileStateOf(file_), ProfileFileState::TooLarge);
  EXPECT_EQ(Read("Custom", "Param1"), "<default>");
  EXPECT_FALSE(WriteProfileString(file_, "Custom", "Param1", "new"));
  EXPECT_EQ(fs::file_size(file_), 50u * 1024 * 1024) << "left as it was";
  // A device has no size to look at: the read stops past the limit.
  EXPECT_EQ(ProfileFileStateOf("/dev/zero"), ProfileFileState::TooLarge);
  // /dev/zero never ends, so only a read that stops at the limit can return here.
  EXPECT_EQ(ReadProfileString("/dev/zero", "Custom", "Param1", "<default>"), "<default>");
}

// An absent file and a link to nothing both count as Missing, while a directory is Unreadable and
// cannot be written.
TEST_F(ProfileTest, FileStateTellsMissingFromUnreadable) {
  EXPECT_EQ(ProfileFileStateOf(file_), ProfileFileState::Missing);
  fs::create_symlink(dir_ / "nowhere.ini", file_);
  EXPECT_EQ(ProfileFileStateOf(file_), ProfileFileState::Missing) << "a link to nothing";
  EXPECT_EQ(ProfileFileStateOf(dir_), ProfileFileState::Unreadable);
  EXPECT_FALSE(WriteProfileString(dir_, "Custom", "Param1", "x"));
}

}  // namespace
