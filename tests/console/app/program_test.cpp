// The qlx program itself, started as a user starts it (offscreen): a file named on the command
// line, and a SysConfig.ini far too large that once kept it from starting and from obeying
// SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "tests/support/hang_limit.h"

extern char** environ;

namespace qlx::test {
namespace {

namespace fs = std::filesystem;

// The exit status of `pid` once it has ended, or nothing while it runs on.
std::optional<int> Ended(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(QlxProgram, StartsWithASettingsFileTooLargeOpensTheFileNamedAndEndsOnSigterm) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const fs::path sysConfig = folder / "SysConfig.ini";
  std::ofstream(sysConfig) << "[CUSTOM]\nPARAM1=";
  fs::resize_file(sysConfig, 50 * 1024 * 1024);  // one line of 50 MB
  const fs::path trajectory = folder / "sine.txt";
  std::ofstream(trajectory) << "2;10\r\n5;1\r\n5;1\r\n";
  const fs::path errors = folder / "stderr.txt";

  // posix_spawn, not fork: this process runs threads of Qt's.
  std::vector<std::string> environment{"QLX_CONFIG_DIR=" + folder.string(),
                                       "QT_QPA_PLATFORM=offscreen"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (!text.starts_with("QLX_CONFIG_DIR=") && !text.starts_with("QT_QPA_PLATFORM=")) {
      environment.push_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = QLX_PATH;
  std::string file = trajectory.string();
  char* argv[] = {program.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, QLX_PATH, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  // The file named is loaded (and so remembered) once the window is up and the stop signals
  // are taken.
  const bool loaded = WaitUntil([&] {
    return platform::ReadProfileString(folder / "QlxConsole.ini", "RECENT", "FILE1", "") ==
               trajectory.string() ||
           Ended(pid).has_value();
  });
  ::kill(pid, SIGTERM);
  std::optional<int> status;
  const bool ended = WaitUntil([&] { return (status = Ended(pid)).has_value(); });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(loaded) << "qlx did not load " << trajectory;
  ASSERT_TRUE(ended) << "qlx did not end on SIGTERM";
  std::ifstream stderrText(errors);
  const std::string said((std::istreambuf_iterator<char>(stderrText)), {});
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(fs::file_size(sysConfig), 50u * 1024 * 1024) << "the file was written over";
}

}  // namespace
}  // namespace qlx::test
