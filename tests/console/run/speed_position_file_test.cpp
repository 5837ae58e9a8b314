/*
 * Tests the reader of speed-position text files. The first line, when it holds a ';', gives the
 * header's count and period, and later lines with a ';' give position and speed. It also covers
 * the report of odd fields, the size limit, line numbers, saturation and the count check, plus the
 * load status built on them. TempFile writes each case to its own temporary path and removes it
 * when it goes out of scope. The parameterized cases compare the header flag, the header fields
 * and both point vectors.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "console/run/speed_position_file.h"
#include "console/run/trajectory_load.h"

namespace qlx {
namespace {

namespace fs = std::filesystem;

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    // The static counter keeps names distinct within one run, and the process id keeps them
    // distinct across runs.
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("qlx_spf_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".txt");
    // Binary mode writes carriage returns and NULs exactly as the case gives them.
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { fs::remove(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

struct FileCase {
  const char* name;
  std::string content;
  bool headerFound;
  std::int32_t count;
  std::int32_t period;
  std::vector<std::int32_t> positions;
  std::vector<std::int32_t> speeds;
  // Lets gtest print the case name instead of the struct's bytes.
  friend void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
};

class ReadSpeedPositionFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ReadSpeedPositionFileTest, Parses) {
  const FileCase& c = GetParam();
  TempFile file(c.content);
  SpeedPositionData data;
  data.headerCount = -5;  // stale values show through when the first line has no ';'
  data.headerPeriod = -6;
  data.positions = {42};
  data.speeds = {43};
  SpeedPositionReadReport report;
  // Even an empty file opens, so every case expects the read to succeed.
  ASSERT_TRUE(ReadSpeedPositionFile(file.Path(), data, &report));
  EXPECT_EQ(report.headerFound, c.headerFound);
  EXPECT_EQ(data.headerCount, c.count);
  EXPECT_EQ(data.headerPeriod, c.period);
  EXPECT_EQ(data.positions, c.positions);
  EXPECT_EQ(data.speeds, c.speeds);
}

// A field is read from its leading whole number, with a missing field giving 0: "2.9" gives 2,
// "-3e2" gives -3, and "5;" gives speed 0. A third field is ignored. The first line is taken as
// the header even when it looks like a point, so "100;5" gives count 100 and leaves one point.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSpeedPositionFileTest,
    testing::Values(
        FileCase{"Plain",
                 "3;10\r\n100;5\r\n200;5\r\n300;5\r\n",
                 true,
                 3,
                 10,
                 {100, 200, 300},
                 {5, 5, 5}},
        FileCase{
            "ExtraCarriageReturns", "2;10\r\r\n1;2\r\r\r\n3;4\r\r\n", true, 2, 10, {1, 3}, {2, 4}},
        FileCase{"BareLineFeedsAndNoFinalNewline", "2;10\n1;2\n3;4", true, 2, 10, {1, 3}, {2, 4}},
        FileCase{"BlanksAroundFields", " 1 ; 10 \n100 ; -7\n", true, 1, 10, {100}, {-7}},
        FileCase{"MissingFields", "3;1\n5;\n;9\n ; \n", true, 3, 1, {5, 0, 0}, {0, 9, 0}},
        FileCase{"TwoSeparators", "1;1\n1;2;3\n", true, 1, 1, {1}, {2}},
        FileCase{"LinesWithoutSeparatorAreSkipped",
                 "2;5\n\nremark\n1;1\n   \n2;2\n",
                 true,
                 2,
                 5,
                 {1, 2},
                 {1, 2}},
        FileCase{
            "FractionsAndExponents", "2.9;10.5\n12.7;-3e2\n-0;+4\n", true, 2, 10, {12, 0}, {-3, 4}},
        FileCase{"EmptyHeaderFields", ";\n1;1\n", true, 0, 0, {1}, {1}},
        FileCase{"EmptyFile", "", false, -5, -6, {}, {}},
        FileCase{"FirstLineWithoutSeparator", "points\n1;2\n", false, -5, -6, {1}, {2}},
        FileCase{"FirstLineMeantAsPoint", "100;5\n200;5\n", true, 100, 5, {200}, {5}},
        FileCase{"OtherWhiteSpace", "\t1;\v2\f\n\t7\t;\t8\t\n", true, 1, 2, {7}, {8}}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Text that is not a number is read as ever, and its lines are counted and listed: a field is a
// number when it is one whole number with blanks around it at most. Lines without ';' are not
// read, so not judged.
TEST(ReadSpeedPositionFile, LinesWithTextThatIsNoNumberAreNamed) {
  std::string many = "12;10\n";
  for (int i = 0; i < 12; ++i) many += "x;1\n";
  const struct {
    std::string content;
    std::size_t count;
    std::vector<std::size_t> listed;
    std::string shown;
  } cases[] = {
      {"3;10\r\n100;5\r\n-200;+5\r\n 300 ;\t5 \r\n", 0, {}, ""},
      {"3;10\r\nabc;1\r\n12x34;9q\r\n5;5\r\n", 2, {2, 3}, "2, 3"},
      {"3;1\n5;\n;9\n ; \n", 3, {2, 3, 4}, "2, 3, 4"},
      {"1;1\n1;2;3\n", 1, {2}, "2"},
      {"2.9;10.5\n12.7;-3e2\n-0;+4\n", 2, {1, 2}, "1, 2"},
      {"2;5\n\nremark\n1;1\n", 0, {}, ""},
      {"1;1\n+-5;1\n", 1, {2}, "2"},
      {many, 12, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, …"},
  };
  for (const auto& c : cases) {
    TempFile file(c.content);
    SpeedPositionData data;
    SpeedPositionReadReport report;
    ASSERT_TRUE(ReadSpeedPositionFile(file.Path(), data, &report)) << c.content;
    EXPECT_EQ(report.notNumberLines, c.count) << c.content;
    EXPECT_EQ(report.listedNotNumberLines, c.listed) << c.content;
    EXPECT_EQ(ListedNotNumberLines(report), c.shown) << c.content;
  }
  TempFile odd("3;10\r\nabc;1\r\n12x34;9q\r\n5;5\r\n");
  SpeedPositionData data;
  ASSERT_TRUE(ReadSpeedPositionFile(odd.Path(), data));
  // The fields are still read by their leading digits: "abc" gives 0, "12x34" gives 12, and "9q"
  // gives 9.
  EXPECT_EQ(data.positions, (std::vector<std::int32_t>{0, 12, 5})) << "read as stored files expect";
  EXPECT_EQ(data.speeds, (std::vector<std::int32_t>{1, 9, 5}));
}

// The size is looked at before anything is read: a sparse file of 257 MiB is refused at once.
TEST(ReadSpeedPositionFile, AFileTooLargeIsRefusedUnread) {
  TempFile huge("1;10\n1;1\n");
  // The sparse file takes up little disk space, yet its reported size of 257 MiB is enough to
  // refuse it.
  fs::resize_file(huge.Path(), 257ull * 1024 * 1024);
  SpeedPositionData data;
  data.positions = {42};
  data.speeds = {43};
  SpeedPositionReadReport report;
  EXPECT_FALSE(ReadSpeedPositionFile(huge.Path(), data, &report));
  EXPECT_TRUE(report.tooLarge);
  EXPECT_EQ(data.positions, std::vector<std::int32_t>{42}) << "what was loaded stays";
  // The load path sees the same refusal: the file counts as not opened, and the report carries the
  // reason.
  const TrajectoryLoad load = LoadTrajectoryFile(huge.Path(), data);
  EXPECT_FALSE(load.opened);
  EXPECT_TRUE(load.report.tooLarge);
}

TEST(ReadSpeedPositionFile, CountCheck) {
  TempFile good("3;10\r\n100;5\r\n200;5\r\n300;5\r\n");
  TempFile shortFile("4;10\r\n1;1\r\n2;2\r\n3;3\r\n");
  TempFile empty("");
  SpeedPositionData data;
  ASSERT_TRUE(ReadSpeedPositionFile(good.Path(), data));
  EXPECT_TRUE(PassesCountCheck(data));
  ASSERT_TRUE(ReadSpeedPositionFile(shortFile.Path(), data));
  // The header promises 4 points but three follow, so the check fails.
  EXPECT_FALSE(PassesCountCheck(data));
  EXPECT_EQ(data.positions.size(), 3u) << "the points stay loaded";
  SpeedPositionData fresh;
  ASSERT_TRUE(ReadSpeedPositionFile(empty.Path(), fresh));
  EXPECT_TRUE(PassesCountCheck(fresh)) << "count 0 and zero points";
}

TEST(TrajectoryLoad, StatusFollowsTheCountCheck) {
  TempFile good("1;10\r\n100;5\r\n");
  TempFile mismatch("2;10\r\n100;5\r\n");
  SpeedPositionData data;
  TrajectoryLoad load = LoadTrajectoryFile(good.Path(), data);
  EXPECT_TRUE(load.enableButtons);
  EXPECT_EQ(load.status, (StatusText{5, "成功加载QLX文件", kGreen}));
  load = LoadTrajectoryFile(mismatch.Path(), data);
  // On a mismatch the buttons stay disabled and a red message is set, yet the point is still
  // loaded.
  EXPECT_FALSE(load.enableButtons);
  EXPECT_EQ(load.status, (StatusText{5, "加载文件长度不符，请检查文件", kRed}));
  EXPECT_EQ(data.positions.size(), 1u);
  load = LoadTrajectoryFile("/nonexistent/file.txt", data);
  EXPECT_FALSE(load.opened);
  // An unopenable file produces no status at all.
  EXPECT_FALSE(load.status);
}

TEST(ReadSpeedPositionFile, UnopenableLeavesDataUntouched) {
  SpeedPositionData data;
  data.headerCount = 7;
  data.positions = {1};
  data.speeds = {2};
  EXPECT_FALSE(ReadSpeedPositionFile("/nonexistent/qlx.txt", data));
  // A directory path fails the same way as a missing file.
  EXPECT_FALSE(ReadSpeedPositionFile(fs::temp_directory_path(), data));
  EXPECT_EQ(data.headerCount, 7);
  EXPECT_EQ(data.positions, std::vector<std::int32_t>{1});
}

// Messages about a point name its line: blank and comment lines count, a point line of only
// a separator is a point, carriage returns end no line.
TEST(ReadSpeedPositionFile, KeepsTheLineOfEveryPoint) {
  TempFile file("4;10\r\n100;5\r\n\r\n# turn\r\n200;5\r\r\n;\n\n300;5");
  SpeedPositionData data;
  // The stale line list is replaced, not appended to.
  data.lines = {99};
  ASSERT_TRUE(ReadSpeedPositionFile(file.Path(), data));
  EXPECT_EQ(data.positions, (std::vector<std::int32_t>{100, 200, 0, 300}));
  EXPECT_EQ(data.lines, (std::vector<std::size_t>{2, 5, 6, 8}));

  TempFile headless("100;5\n200;5\n");
  ASSERT_TRUE(ReadSpeedPositionFile(headless.Path(), data));
  EXPECT_EQ(data.lines, (std::vector<std::size_t>{2}));
}

TEST(ReadSpeedPositionFile, NumbersBeyond32BitsSaturateAndAreCounted) {
  // Three fields saturate: 99999999999, 2147483648 and -2147483649. The third line sits exactly at
  // the bounds, so it is not counted.
  TempFile file("99999999999;1\n2147483648;-2147483649\n-2147483648;2147483647\n");
  SpeedPositionData data;
  SpeedPositionReadReport report;
  ASSERT_TRUE(ReadSpeedPositionFile(file.Path(), data, &report));
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(data.headerCount, kMax);
  EXPECT_EQ(data.positions, (std::vector<std::int32_t>{kMax, kMin}));
  EXPECT_EQ(data.speeds, (std::vector<std::int32_t>{kMin, kMax}));
  EXPECT_EQ(report.saturatedFields, 3u);
}

TEST(ReadSpeedPositionFile, HugeLinesAndBinaryContent) {
  std::string huge =
      "1;1\n" + std::string(20'000'000, '7') + ";5\n" + "1;" + std::string(5'000'000, ' ') + "-9\n";
  TempFile hugeFile(huge);
  SpeedPositionData data;
  SpeedPositionReadReport report;
  ASSERT_TRUE(ReadSpeedPositionFile(hugeFile.Path(), data, &report));
  EXPECT_EQ(data.positions,
            (std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::max(), 1}));
  EXPECT_EQ(data.speeds, (std::vector<std::int32_t>{5, -9}));

  std::mt19937 random(7);
  std::string binary(1 << 20, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  TempFile binaryFile(binary);
  ASSERT_TRUE(ReadSpeedPositionFile(binaryFile.Path(), data));
  // Random bytes are only required to leave the position and speed lists the same length.
  EXPECT_EQ(data.positions.size(), data.speeds.size());

  TempFile withNul(
      std::string("2;1\n5\0;6\n7;\0"
                  "8\n",
                  14));
  ASSERT_TRUE(ReadSpeedPositionFile(withNul.Path(), data));
  EXPECT_EQ(data.positions, (std::vector<std::int32_t>{5, 7}));
  EXPECT_EQ(data.speeds, (std::vector<std::int32_t>{6, 0}));
}

}  // namespace
}  // namespace qlx
