/*
 * Turns SIGINT and SIGTERM into a shared stop flag, and draws a status line rewritten in place
 * with a carriage return, plus a text progress bar. LiveLine draws nothing unless stdout is a
 * terminal, and draws at most once per 100 ms unless forced.
 */
#include "console/cli/terminal.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace qlx::cli {

std::atomic<bool> stopRequested{false};

namespace {
extern "C" void OnStopSignal(int) { stopRequested = true; }
}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void LiveLine::Show(const std::string& text, bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  std::string line = "\r" + text;
  // The new text is padded to the old width: after 30 characters, a 25-character text gets 5
  // spaces to blank the leftover tail.
  if (text.size() < lastWidth_) line.append(lastWidth_ - text.size(), ' ');
  lastWidth_ = text.size();
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

void LiveLine::Finish() {
  if (enabled_ && shown_) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
  shown_ = false;
  lastWidth_ = 0;
}

std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width) {
  // With total 0 the bar is full at 100%; with 15 of 60 and width 30 there are 7 '#' (15*30/60 =
  // 7.5, truncated) and 25%.
  const std::size_t filled = total == 0 ? width : done * width / total;
  const std::size_t percent = total == 0 ? 100 : done * 100 / total;
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
         std::to_string(percent) + "%";
}

}  // namespace qlx::cli
