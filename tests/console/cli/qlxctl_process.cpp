/*
 * Runs qlxctl as a child process, as a script would, and collects its exit status, stdout and
 * stderr. The Running constructor starts QLXCTL_PATH with stdin from /dev/null and stdout and
 * stderr sent to two files in its own TempDir. Wait reaps the child, reads both files into an
 * Outcome and keeps it for later calls. RunQlxctl does both for a run that blocks until qlxctl
 * ends.
 */
#include "tests/console/cli/qlxctl_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace qlx::test {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};  // folders are made from several threads at once
  // The pid keeps folders from separate test processes apart, and the counter keeps those of one
  // process apart.
  path_ = fs::temp_directory_path() /
          ("qlxctl_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  fs::create_directories(path_);
}

// Deletes the folder with all it holds, including a Running's out and err files.
TempDir::~TempDir() { fs::remove_all(path_); }

fs::path TempDir::File(const std::string& name, const std::string& content) const {
  const fs::path p = path_ / name;
  // The unnamed stream closes at the end of the statement, so the content is on disk before the
  // path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

// dir_ is declared before out_ and err_, so the folder exists before these paths are built from
// it.
Running::Running(const std::vector<std::string>& args)
    : out_((dir_.Path() / "out").string()), err_((dir_.Path() / "err").string()) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With stdin at /dev/null, a command that reads its input sees end of file at once.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv[0] is the program path, followed by the caller's arguments; all must outlive the spawn,
  // since argv points into its strings.
  std::vector<std::string> all{QLXCTL_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // On a failed spawn pid_ stays 0, so Signal and Wait do nothing and Wait returns the default
  // Outcome with code -1.
  if (posix_spawn(&pid_, QLXCTL_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
}

void Running::Signal(int number) const {
  if (pid_ > 0) ::kill(pid_, number);
}

Outcome Running::Wait() {
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    // A child ended by a signal yields -1, because it has no exit status.
    outcome_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome_.out = Slurp(out_);
    outcome_.err = Slurp(err_);
    // Later calls, including the one from the destructor, return the stored outcome without
    // waiting again.
    pid_ = 0;
  }
  return outcome_;
}

// The temporary's destructor calls Wait again, which returns at once because pid_ is already 0.
Outcome RunQlxctl(const std::vector<std::string>& args) { return Running(args).Wait(); }

}  // namespace qlx::test
