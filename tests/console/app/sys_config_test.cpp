// SysConfig.ini: first run, a complete file, an incomplete one, and what closing writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QComboBox>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/comm/param_texts.h"
#include "console/main/main_window.h"
#include "console/params/parameter_window.h"
#include "console/ui/link_thread.h"
#include "console/ui/sys_config.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "tests/console/app/window_fixture.h"

namespace qlx::test {
namespace {

class SysConfigTest : public ::testing::Test {
 protected:
  std::string Key(int n) {
    return platform::ReadProfileString(environment_.ConfigFile(), "CUSTOM", SysConfigKey(n),
                                       "<missing>");
  }
  void WriteKeys(const std::vector<std::pair<int, std::string>>& keys) {
    for (const auto& [n, value] : keys) {
      ASSERT_TRUE(platform::WriteProfileString(environment_.ConfigFile(), "CUSTOM", SysConfigKey(n),
                                               value));
    }
  }
  std::string FileText() {
    std::ifstream in(environment_.ConfigFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ConsoleEnvironment environment_;
};

// A first start has no settings file yet: the message says so plainly (not that a file is
// damaged) and names the file.
TEST_F(SysConfigTest, FirstRunNamesTheFileRunsWithDefaultsAndClosingWritesAllKeys) {
  {
    ConsoleOnBus session(environment_);
    ASSERT_EQ(environment_.messages.size(), 1);
    EXPECT_EQ(environment_.messages[0].toStdString(), "还没有设置文件" +
                                                          environment_.ConfigFile().string() +
                                                          "，使用默认设置。关闭时将创建该文件。");
    for (int row = 1; row <= 17; ++row) {
      EXPECT_EQ(session.Params().CellText(row), row == 16 ? "1" : "") << "row " << row;
    }
    EXPECT_EQ(
        session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo"))->currentIndex(), 0);
    EXPECT_EQ(
        session.Window().findChild<QComboBox*>(QStringLiteral("channel2Combo"))->currentIndex(), 1);
  }
  const std::pair<int, const char*> defaults[] = {{1, ""},       {15, ""},       {16, "1"},
                                                  {17, "20000"}, {18, "-10000"}, {19, "1"},
                                                  {20, "10"},    {21, "0"},      {22, "1"}};
  for (auto [n, value] : defaults) EXPECT_EQ(Key(n), value) << "PARAM" << n;
  for (int n = 1; n <= 22; ++n)
    EXPECT_NE(FileText().find("PARAM" + std::to_string(n) + "="), std::string::npos) << n;
  EXPECT_EQ(Key(23), "<missing>");

  // The file written is complete: the next start shows no message, empty cells and all.
  ConsoleOnBus again(environment_);
  EXPECT_EQ(environment_.messages.size(), 1);
}

TEST_F(SysConfigTest, ACompleteFileFillsTheTableAndTheChannelsAndComesBackOnClose) {
  WriteKeys({{1, "/dev/ttyUSB3"}, {2, "57600"}, {3, "脉冲方向模式"}, {4, "速度"},
             {5, "S曲线"},        {6, "4"},     {7, "20"},           {8, "内部FLASH"},
             {9, "停止"},         {10, "-5"},   {11, "900"},         {12, "3"},
             {13, "2"},           {14, "17"},   {15, "队列空"},      {16, "3"},
             {17, "123.6"},       {18, "-7"},   {19, "0.4"},         {20, "1e3"},
             {21, "3"},           {22, "2"}});
  {
    ConsoleOnBus session(environment_);
    EXPECT_TRUE(environment_.messages.isEmpty());
    EXPECT_EQ(session.Params().CellText(1), "/dev/ttyUSB3");
    EXPECT_EQ(session.Params().CellText(8), "内部FLASH");
    EXPECT_EQ(session.Params().CellText(15), "队列空");
    EXPECT_EQ(session.Params().CellText(16), "3");
    EXPECT_EQ(session.Params().CellText(17), "");  // the filter is not kept
    EXPECT_EQ(session.Window().Session().Settings().driveAddress, 3);
    EXPECT_EQ(
        session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo"))->currentIndex(), 3);
    EXPECT_EQ(
        session.Window().findChild<QComboBox*>(QStringLiteral("channel2Combo"))->currentIndex(), 2);
    session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo"))->setCurrentIndex(1);
    session.Window().Session().Texts().Set(2, "115200");
  }
  const std::pair<int, const char*> written[] = {
      {1, "/dev/ttyUSB3"}, {2, "115200"}, {3, "脉冲方向模式"}, {14, "17"}, {16, "3"}, {17, "124"},
      {18, "-7"},          {19, "0"},     {20, "1000"},        {21, "1"},  {22, "2"}};
  for (auto [n, value] : written) EXPECT_EQ(Key(n), value) << "PARAM" << n;
}

TEST_F(SysConfigTest, AMissingKeyStopsLoadingWhereItIs) {
  WriteKeys({{1, "COM3"},
             {2, "9600"},
             {3, "网络模式"},
             {4, "电流"},
             {6, "4"},
             {16, "5"},
             {21, "2"},
             {22, "3"}});
  ConsoleOnBus session(environment_);
  ASSERT_EQ(environment_.messages.size(), 1);
  // A file that is there but damaged keeps the written text.
  EXPECT_EQ(environment_.messages[0].toStdString(),
            "读取文件" + environment_.ConfigFile().string() + "错误,请检查文件完整性。");
  EXPECT_EQ(session.Params().CellText(1), "COM3");
  EXPECT_EQ(session.Params().CellText(4), "电流");
  EXPECT_EQ(session.Params().CellText(6), "");  // after the gap at PARAM5
  EXPECT_EQ(session.Params().CellText(16), "1");
  EXPECT_EQ(session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo"))->currentIndex(),
            0);
}

TEST_F(SysConfigTest, AChannelOutsideTheListShowsNoEntryAndIsKept) {
  std::vector<std::pair<int, std::string>> keys;
  for (int n = 1; n <= 22; ++n) keys.emplace_back(n, n == 21 ? "7" : (n > 15 ? "1" : ""));
  WriteKeys(keys);
  {
    ConsoleOnBus session(environment_);
    EXPECT_TRUE(environment_.messages.isEmpty());
    EXPECT_EQ(
        session.Window().findChild<QComboBox*>(QStringLiteral("channel1Combo"))->currentIndex(),
        -1);
    EXPECT_EQ(session.Window().Channel1(), 7);
  }
  EXPECT_EQ(Key(21), "7");
}

// A stored address that is not one station would otherwise end as its low byte: 255, every
// drive on the bus. It is refused with a message; a stored 255 stays, and the user is told that
// every single-drive action will reach the whole bus.
TEST_F(SysConfigTest, AnAddressThatIsNotOneStationIsRefusedWithAMessage) {
  auto keysWithAddress = [](const std::string& address) {
    std::vector<std::pair<int, std::string>> keys;
    for (int n = 1; n <= 22; ++n) keys.emplace_back(n, n == 16 ? address : (n > 15 ? "1" : ""));
    return keys;
  };
  for (const char* address : {"99999999999999999999", "0", "256", "-1", "7x"}) {
    WriteKeys(keysWithAddress(address));
    const qsizetype before = environment_.messages.size();
    {
      ConsoleOnBus session(environment_);
      ASSERT_TRUE(RunUntil([&] { return environment_.messages.size() == before + 1; })) << address;
      EXPECT_EQ(environment_.messages.last(),
                QStringLiteral(
                    "SysConfig.ini中的驱动器地址“%1”无效（应为1到255之间的整数），已改用地址1。")
                    .arg(QString::fromUtf8(address)));
      EXPECT_EQ(session.Window().Session().Settings().driveAddress, 1) << address;
      EXPECT_EQ(session.Params().CellText(16), "1") << address;
    }
    EXPECT_EQ(Key(16), "1") << address;
  }
  WriteKeys(keysWithAddress("255"));
  const qsizetype before = environment_.messages.size();
  ConsoleOnBus session(environment_);
  ASSERT_TRUE(RunUntil([&] { return environment_.messages.size() == before + 1; }));
  EXPECT_EQ(session.Window().Session().Settings().driveAddress, 255);
  EXPECT_TRUE(environment_.messages.last().startsWith(
      QStringLiteral("SysConfig.ini中的驱动器地址为255：写参数、运动、清除故障和保存到Flash都会发给"
                     "总线上的每一台驱动器。")))
      << environment_.messages.last().toStdString();
}

// A SysConfig.ini of one 50 MB line once kept qlx from starting at all. Past 1 MiB the file is
// not read: the console starts with defaults, says why, and leaves the file as it is on close.
// The same holds for QlxConsole.ini beside it.
TEST_F(SysConfigTest, SettingsFilesTooLargeAreNamedLeftAloneAndDefaultsUsed) {
  for (const char* name : {"SysConfig.ini", "QlxConsole.ini"}) {
    ConsoleEnvironment fresh;
    if (std::string(name) == "QlxConsole.ini") {
      std::vector<std::pair<int, std::string>> keys;
      for (int n = 1; n <= 22; ++n) keys.emplace_back(n, n > 15 ? "1" : "");
      for (const auto& [n, value] : keys) {
        ASSERT_TRUE(
            platform::WriteProfileString(fresh.ConfigFile(), "CUSTOM", SysConfigKey(n), value));
      }
    }
    const std::filesystem::path file = fresh.Folder() / name;
    std::ofstream(file) << "[CUSTOM]\nPARAM16=7\n[LINK]\nFEED=exact\n";
    std::filesystem::resize_file(file, 50 * 1024 * 1024);
    {
      ConsoleOnBus session(fresh);
      ASSERT_TRUE(RunUntil([&] { return !fresh.messages.isEmpty(); })) << name;
      EXPECT_EQ(fresh.messages.size(), 1) << name;
      EXPECT_EQ(fresh.messages.last().toStdString(),
                "设置文件" + file.string() +
                    "大于1 MB，不是QLX的设置文件：未读取，使用默认设置，关闭时也不覆盖它。"
                    "请移走或删除该文件。");
      EXPECT_EQ(session.Window().Session().Settings().driveAddress, 1) << name;
      EXPECT_EQ(session.Window().Session().Settings().feed, FeedMode::Fast) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(file), 50u * 1024 * 1024) << name << " was written over";
  }
}

TEST_F(SysConfigTest, TheFileLivesInTheConfigFolder) {
  EXPECT_EQ(SysConfigPath(), environment_.ConfigFile());
}

}  // namespace
}  // namespace qlx::test

namespace qlx::test {
namespace {

// Closing saves SysConfig.ini through a temporary file beside it: a link planted at that name
// is not followed, and what a save killed half-way left behind goes with this save.
TEST(SysConfigSave, IgnoresALinkAtItsTemporaryNameAndClearsAKilledSavesLeftover) {
  ConsoleEnvironment environment;
  const std::filesystem::path file = environment.ConfigFile();
  const std::filesystem::path dir = file.parent_path();
  const std::filesystem::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  const pid_t killed = ::fork();
  if (killed == 0) ::_exit(0);
  ::waitpid(killed, nullptr, 0);
  const std::filesystem::path leftover =
      dir / (".SysConfig.ini.tmp-" + std::to_string(killed) + "-1");
  std::ofstream(leftover) << "[CUSTOM]\nPARAM1=half";
  {
    ConsoleOnBus session(environment);
    std::filesystem::create_symlink(victim, platform::NextTemporaryPath(file));
  }
  EXPECT_EQ(platform::ReadProfileString(file, "CUSTOM", "PARAM16", "<missing>"), "1");
  std::ifstream in(victim);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "precious");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

}  // namespace
}  // namespace qlx::test
