/*
 * Checks the text of the speed-position file, the CSV table and the saving of either through an
 * atomic file replace. The text tests call TrajectoryFileText and compare bytes, or read the text
 * back with ReadSpeedPositionText, a small reader that follows the console's rules. The save tests
 * work in a fresh directory per test. They count the directory's entries to show that neither a
 * successful nor a failed save leaves a temporary file behind.
 */
#include "editor/generation/trajectory_file.h"
#include "editor/generation/trajectory_csv.h"
#include "platform/atomic_file.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace qlx {
namespace {

namespace fs = std::filesystem;
using platform::FileWriteError;
using qlx::test::FileText;

// Three samples of 10*x taken every 100 ms: positions 0, 1000, 2000 and velocity 10 each.
const TrajectorySamples kTenX = {{0, 1000, 2000}, {10, 10, 10}};

// The console's reading rules for a speed-position file, reduced to what a count check needs:
// header "count;period", then every line with a ';' is a point; numbers are an optional sign
// and digits, anything after them ignored.
struct ReadBack {
  // -1 means no header was read: the very first line had no ';'.
  long count = -1;
  long period = -1;
  std::vector<long> positions;
  std::vector<long> speeds;
};

// Skips leading whitespace, reads one optional sign and then digits, and ignores the rest. " 3 ms"
// gives 3, while "-0", "abc" and "" give 0.
long LeadingInteger(const std::string& s) {
  std::size_t i = s.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string::npos) return 0;
  bool neg = false;
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  long v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0'), any = true;
  return any ? (neg ? -v : v) : 0;
}

// Only the first line can be the header: `first` turns false after it whether or not it held a
// ';'. After that, every line with a ';' adds a position and a speed, and lines without one are
// skipped.
ReadBack ReadSpeedPositionText(const std::string& text) {
  ReadBack r;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    const auto semi = line.find(';');
    if (semi == std::string::npos) {
      first = false;
      continue;
    }
    const long a = LeadingInteger(line.substr(0, semi));
    const long b = LeadingInteger(line.substr(semi + 1));
    if (first) {
      r.count = a;
      r.period = b;
    } else {
      r.positions.push_back(a);
      r.speeds.push_back(b);
    }
    first = false;
  }
  return r;
}

class TrajectorySave : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qlx-traj-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Relative mode writes each position's change from the sample before: 0, 1000-0, 2000-1000.
// Absolute mode writes the positions themselves.
TEST(TrajectoryFile, TenTimesXInBothModes) {
  EXPECT_EQ(TrajectoryFileText(kTenX, MotionMode::Relative, "3", "100"),
            "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n");
  EXPECT_EQ(TrajectoryFileText(kTenX, MotionMode::Absolute, "3", "100"),
            "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n");
}

TEST(TrajectoryFile, WholeNumbersRoundAndKeepNegativeZero) {
  const TrajectorySamples s = {{0.0f, 1883.72f, -0.3f, -0.9f}, {18.85f, -0.4f, 0.5f, -2.5f}};
  // Relative: 0, 1883.72, -1884.02, -0.6; "%.0f" rounds halves to even.
  EXPECT_EQ(TrajectoryFileText(s, MotionMode::Relative, "4", "100"),
            "4;100\r\n0;19\r\n1884;-0\r\n-1884;0\r\n-1;-2\r\n");
  // In the velocity column -0.4 rounds to "-0", 0.5 to "0" and -2.5 to "-2", halves going to even.
  // The absolute -0.3 is also written as "-0".
  EXPECT_EQ(TrajectoryFileText(s, MotionMode::Absolute, "4", "100"),
            "4;100\r\n0;19\r\n1884;-0\r\n-0;0\r\n-1;-2\r\n");
}

TEST(TrajectoryFile, HeaderCountIsTheNumberOfPointsWritten) {
  // A count text the console reads as the number of points stays as typed, byte for byte;
  // any other count text gives way to that number. The period text always stays as typed.
  const struct {
    const char* count;
    const char* header;
  } cases[] = {
      {"3", "3; 100.5 "},     {" 3", " 3; 100.5 "},
      {"+3", "+3; 100.5 "},   {"003", "003; 100.5 "},
      {"3.0", "3.0; 100.5 "}, {"3 ms", "3 ms; 100.5 "},
      {"abc", "3; 100.5 "},   {"", "3; 100.5 "},
      {"0", "3; 100.5 "},     {"-5", "3; 100.5 "},
      {"-3", "3; 100.5 "},    {"2.5", "3; 100.5 "},
      {"30", "3; 100.5 "},    {"99999999999", "3; 100.5 "},
  };
  for (const auto& c : cases) {
    const std::string text = TrajectoryFileText(kTenX, MotionMode::Absolute, c.count, " 100.5 ");
    EXPECT_EQ(text, std::string(c.header) + "\r\n0;10\r\n1000;10\r\n2000;10\r\n")
        << '"' << c.count << '"';
    // Every header reads back as 3: "3.0", "3 ms" and "003" keep their typed text because
    // LeadingInteger reads 3 from them, and "-3" or "30" are replaced by "3".
    EXPECT_EQ(ReadSpeedPositionText(text).count, 3) << '"' << c.count << '"';
  }
  // Without samples the console reads 0 from "", "-0" or "abc" as from "0".
  EXPECT_EQ(TrajectoryFileText({}, MotionMode::Absolute, "", ""), ";\r\n");
  EXPECT_EQ(TrajectoryFileText({}, MotionMode::Absolute, "-0", "100"), "-0;100\r\n");
  // "100" would read as 100 against no point lines, so it gives way to 0.
  EXPECT_EQ(TrajectoryFileText({}, MotionMode::Absolute, "100", "100"), "0;100\r\n");
}

// Each case must throw TrajectoryError with exactly this text. ADD_FAILURE is reached only when
// nothing was thrown. Samples are numbered from 0, so "sample 1" is the second. In the relative
// case, 3e38 minus -3e38 is 6e38, beyond the float maximum of about 3.4e38.
TEST(TrajectoryFile, RefusesWhatWouldNotReadBack) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    TrajectorySamples samples;
    MotionMode mode;
    const char* count;
    const char* expected;
  } cases[] = {
      {{}, MotionMode::Relative, "3", "nothing to save: draw a trajectory first"},
      {kTenX, MotionMode::Absolute, "3\r\n7;7",
       "the point count text must not contain a line break"},
      {{{0, nan}, {1, 1}},
       MotionMode::Absolute,
       "2",
       "cannot save: the position of sample 1 is not a finite number"},
      {{{0, 1}, {1, inf}},
       MotionMode::Absolute,
       "2",
       "cannot save: the velocity of sample 1 is not a finite number"},
      {{{-3e38f, 3e38f}, {1, 1}},
       MotionMode::Relative,
       "2",
       "cannot save: the position change of sample 1 is not a finite number"},
      {kTenX, static_cast<MotionMode>(0), "3", "unknown motion mode 0"},
  };
  for (const auto& c : cases) {
    try {
      TrajectoryFileText(c.samples, c.mode, c.count, "100");
      ADD_FAILURE() << c.expected;
    } catch (const TrajectoryError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// 250 samples of a quadratic, written in each mode and read back through the console's rules.
TEST(TrajectoryFile, WrittenFileReadsBackWithAPassingCountCheck) {
  TrajectorySamples s;
  for (int c = 0; c < 250; ++c) {
    s.positions.push_back(static_cast<float>(c * c) * 0.37f - 400.0f);
    s.velocities.push_back(static_cast<float>(c) * 0.74f);
  }
  for (MotionMode mode : {MotionMode::Relative, MotionMode::Absolute}) {
    const ReadBack r = ReadSpeedPositionText(TrajectoryFileText(s, mode, "250", "10"));
    EXPECT_EQ(r.count, 250);
    EXPECT_EQ(r.period, 10);
    ASSERT_EQ(r.positions.size(), 250u);
    EXPECT_EQ(r.speeds.size(), 250u);
    long absolute = 0;
    for (std::size_t c = 0; c < 250; ++c) {
      // Rebuilds absolute positions by summing the relative changes. Each written change is
      // rounded by up to 0.5, so the c-th sum may drift by up to 0.5·(c+1). An absolute line stays
      // within 0.5.
      absolute = mode == MotionMode::Relative ? absolute + r.positions[c] : r.positions[c];
      EXPECT_NEAR(absolute, s.positions[c], mode == MotionMode::Relative ? 0.5 * (c + 1) : 0.5)
          << c;
      EXPECT_NEAR(r.speeds[c], s.velocities[c], 0.5) << c;
    }
  }
}

// The second save replaces a file whose permission bits were set to 0640. The new file must carry
// those same bits, and the directory must hold nothing but f.txt.
TEST_F(TrajectorySave, SaveReplacesTheFileAndKeepsItsMode) {
  const fs::path file = dir_ / "f.txt";
  SaveTrajectory(file, kTenX, MotionMode::Relative, "3", "100");
  EXPECT_EQ(FileText(file), "3;100\r\n0;10\r\n1000;10\r\n1000;10\r\n");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  SaveTrajectory(file, kTenX, MotionMode::Absolute, "3", "100");
  EXPECT_EQ(FileText(file), "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(TrajectorySave, FailedSavesLeaveTheOldFile) {
  const fs::path file = dir_ / "f.txt";
  SaveTrajectory(file, kTenX, MotionMode::Absolute, "3", "100");
  const std::string before = FileText(file);
  // Both saves are refused while the text is being made, before f.txt is touched: one has no
  // samples, the other has an infinite position.
  EXPECT_THROW(SaveTrajectory(file, {}, MotionMode::Relative, "3", "100"), TrajectoryError);
  EXPECT_THROW(SaveTrajectory(file, {{std::numeric_limits<float>::infinity()}, {0}},
                              MotionMode::Absolute, "1", "1"),
               TrajectoryError);
  EXPECT_EQ(FileText(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  try {
    // A missing parent directory gives FileWriteError with the full path and the system's error
    // text.
    SaveTrajectory(dir_ / "missing" / "f.txt", kTenX, MotionMode::Absolute, "3", "100");
    ADD_FAILURE();
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + (dir_ / "missing" / "f.txt").string() +
                                         ": No such file or directory");
  }
  fs::create_directory(dir_ / "d");
  // A directory as the target is refused and left standing. The entry count is 2: f.txt and d.
  EXPECT_THROW(SaveTrajectory(dir_ / "d", kTenX, MotionMode::Absolute, "3", "100"), FileWriteError);
  EXPECT_TRUE(fs::is_directory(dir_ / "d"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// The save writes the link's target and keeps link.txt a symbolic link. real.txt then holds the
// absolute-mode text.
TEST_F(TrajectorySave, SaveThroughASymbolicLinkReplacesItsTarget) {
  const fs::path real = dir_ / "real.txt";
  const fs::path link = dir_ / "link.txt";
  SaveTrajectory(real, kTenX, MotionMode::Relative, "3", "100");
  fs::create_symlink(real, link);
  SaveTrajectory(link, kTenX, MotionMode::Absolute, "3", "100");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileText(real), "3;100\r\n0;10\r\n1000;10\r\n2000;10\r\n");
}

TEST_F(TrajectorySave, ContentMadePieceByPieceIsWrittenWholeOrNotAtAll) {
  const fs::path file = dir_ / "t.csv";
  GeneratedTrajectory g;
  g.period = 0.1;
  // At 20000 rows, WriteTrajectoryCsv hands its writer more than ten pieces. Their concatenation
  // must equal the text made in one go.
  for (int c = 0; c < 20000; ++c) {  // several pieces of the table's buffer
    g.samples.positions.push_back(std::sin(c * 0.001f) * 1000);
    g.samples.velocities.push_back(std::cos(c * 0.001f));
    g.accelerations.push_back(-std::sin(c * 0.001f) * 1e-3f);
  }
  int pieces = 0;
  platform::ReplaceFileAtomically(file, [&](const platform::ContentWriter& write) {
    WriteTrajectoryCsv(g, [&](std::string_view piece) {
      ++pieces;
      write(piece);
    });
  });
  EXPECT_GT(pieces, 10);
  EXPECT_EQ(FileText(file), TrajectoryCsvText(g));

  // A maker that gives up half way leaves the old file as it was, and nothing else behind.
  EXPECT_THROW(platform::ReplaceFileAtomically(file,
                                               [](const platform::ContentWriter& write) {
                                                 write("half");
                                                 throw TrajectoryError("stopped");
                                               }),
               TrajectoryError);
  // The maker's own exception type comes out of ReplaceFileAtomically. The written "half" never
  // replaces the file, and its temporary file is gone.
  EXPECT_EQ(FileText(file), TrajectoryCsvText(g));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Row t is the index times the period: 0, 0.5, 1. Numbers are written in short form, such as
// 1e-07. Accelerations must be as many as the samples and finite, or TrajectoryCsvText throws.
TEST(TrajectoryCsv, OneLinePerSample) {
  GeneratedTrajectory g;
  g.period = 0.5;
  g.samples = {{0, 1.25f, -3}, {2.5f, 0.1f, 0}};
  g.accelerations = {0, -1, 1e-7f};
  EXPECT_EQ(TrajectoryCsvText(g),
            "t,position,velocity,acceleration\n0,0,2.5,0\n0.5,1.25,0.1,-1\n1,-3,0,1e-07\n");
  g.accelerations.pop_back();
  EXPECT_THROW(TrajectoryCsvText(g), TrajectoryError);
  g.accelerations.push_back(std::numeric_limits<float>::quiet_NaN());
  EXPECT_THROW(TrajectoryCsvText(g), TrajectoryError);
}

}  // namespace
}  // namespace qlx
