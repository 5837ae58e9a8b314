// The console's own settings, kept apart from SysConfig.ini (whose 22 keys stay as they are):
// how the feed works and the line's quiet gap, and the recent trajectory files. Stored in
// QlxConsole.ini beside SysConfig.ini.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "console/comm/drive_link.h"
#include "console/comm/session_settings.h"

namespace qlx {

namespace ui {
class ConsoleSession;
}

struct ConsoleSettings {
  FeedMode feed = FeedMode::Fast;
  int gapUs = 0;         // least quiet time on the line before a request
  int lateAnswerMs = 0;  // how long unchecked reads are guarded against late answers
  // The trajectory files loaded last, the newest first (section RECENT, keys FILE1..FILE5).
  std::vector<std::string> recentFiles;
};

inline constexpr std::size_t kRecentFileCount = 5;

// Puts `file` at the front of the recent files, once, keeping the newest kRecentFileCount. A
// name the settings file cannot hold (a line break in it) is not kept.
void RememberRecentFile(ConsoleSettings& settings, const std::string& file);
void ForgetRecentFile(ConsoleSettings& settings, const std::string& file);

std::filesystem::path ConsoleSettingsPath();

// Missing keys keep their defaults. A file too large to be a settings file is not read (nor
// written by SaveConsoleSettings); `tooLarge`, when given, says so.
ConsoleSettings LoadConsoleSettings(const std::filesystem::path& file, bool* tooLarge = nullptr);

// What the main window says about a settings file (this one or SysConfig.ini) too large to be
// read.
std::string SettingsFileTooLargeText(const std::filesystem::path& file);
bool SaveConsoleSettings(const std::filesystem::path& file, const ConsoleSettings& settings);

// The settings as the session and its link use them.
void ApplyConsoleSettings(const ConsoleSettings& settings, ui::ConsoleSession& session);

}  // namespace qlx
