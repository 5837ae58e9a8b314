// A file that grows while the program runs takes its place as a fresh file: nothing planted at
// its name or at the name of its temporary file redirects it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FreshFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fresh_file_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteThrough(const fs::path& target, const std::string& text) {
    const int fd = qlx::platform::CreateFreshFile(target);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }

  fs::path dir_;
};

TEST_F(FreshFileTest, PlantedLinksAtTheTargetOrTheTemporaryNamesRedirectNothing) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "precious";
  const fs::path target = dir_ / "run.csv";
  fs::create_symlink(victim, target);
  // The temporary names a process of this id tries first (each test runs in a process of its
  // own under ctest, so its counter starts at zero).
  for (int n = 1; n <= 5; ++n) {
    fs::create_symlink(
        victim, dir_ / (".run.csv.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)));
  }
  WriteThrough(target, "time_s,station\n");
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(target)) << "the link is replaced, not followed";
  EXPECT_EQ(Slurp(target), "time_s,station\n");

  // An existing recording is replaced by the new one.
  WriteThrough(target, "second\n");
  EXPECT_EQ(Slurp(target), "second\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2u + 5u) << "victim, target and the planted links: no temporary left";
}

TEST_F(FreshFileTest, AnUnusableTargetThrowsAndLeavesNothing) {
  const fs::path cases[] = {"", dir_ / "missing-folder" / "run.csv", dir_};
  for (const fs::path& target : cases) {
    EXPECT_THROW(qlx::platform::CreateFreshFile(target), qlx::platform::FileWriteError) << target;
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
