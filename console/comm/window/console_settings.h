// The console's own settings, kept apart from SysConfig.ini (whose 22 keys stay as they are):
// how the feed works and the line's quiet gap. Stored in QlxConsole.ini beside SysConfig.ini.
#pragma once

#include <filesystem>

#include "drive_link.h"

namespace qlx {

struct ConsoleSettings {
  FeedMode feed = FeedMode::Fast;
  int gapUs = 0;            // least quiet time on the line before a request
  int lateAnswerMs = 300;   // how late a missing answer may still come
};

std::filesystem::path ConsoleSettingsPath();

// Missing keys keep their defaults.
ConsoleSettings LoadConsoleSettings(const std::filesystem::path& file);
bool SaveConsoleSettings(const std::filesystem::path& file, const ConsoleSettings& settings);

// The settings as the link uses them.
void ApplyConsoleSettings(const ConsoleSettings& settings, DriveLink& link);

}  // namespace qlx
