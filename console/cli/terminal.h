// Terminal niceties of qlxctl: a line rewritten in place and a progress bar, both only when
// stdout is a terminal, and Ctrl-C as a request to stop cleanly.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace qlx::cli {

bool StdoutIsTerminal();

// Set by SIGINT / SIGTERM once InstallStopHandler has run.
extern std::atomic<bool> stopRequested;
void InstallStopHandler();

// Rewrites one line at most ten times a second; Finish ends it with a line feed.
class LiveLine {
 public:
  LiveLine() : enabled_(StdoutIsTerminal()) {}
  void Show(const std::string& text, bool force = false);
  void Finish();

 private:
  bool enabled_;
  bool shown_ = false;
  std::size_t lastWidth_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width = 30);

}  // namespace qlx::cli
