// qlxctl run as a process, as scripts run it: its exit code, standard output and error.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qlx::test {

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::filesystem::path& path);

// A folder of its own, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path File(const std::string& name, const std::string& content) const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A qlxctl run in the background, its output going to files.
class Running {
 public:
  explicit Running(const std::vector<std::string>& args);
  ~Running() { Wait(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::string Out() const { return Slurp(out_); }
  void Signal(int number) const;
  Outcome Wait();

 private:
  TempDir dir_;
  std::string out_, err_;
  pid_t pid_ = 0;
  Outcome outcome_;
};

Outcome RunQlxctl(const std::vector<std::string>& args);

}  // namespace qlx::test
