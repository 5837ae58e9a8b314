/*
 * Loads, saves and applies the console's own settings in the LINK section of a profile file.
 * Loading reads each key with a fallback. Saving writes all three keys at once, after creating the
 * folder. Applying copies the values into a DriveLink's feed mode and timing and keeps the timing
 * fields it does not set.
 */
#include "console_settings.h"

#include <array>
#include <string>

#include "config_location.h"
#include "decimal_text.h"
#include "profile.h"

namespace qlx {

namespace {

constexpr std::string_view kSection = "LINK";
constexpr std::string_view kFeedKey = "FEED";
constexpr std::string_view kGapKey = "GAP_US";
constexpr std::string_view kLateKey = "LATE_ANSWER_MS";

int ReadNumber(const std::filesystem::path& file, std::string_view key, int fallback, int low,
               int high) {
  const std::string text = platform::ReadProfileString(file, kSection, key, "");
  // An absent or empty key keeps the fallback, and so does a number outside low..high:
  // GAP_US=2000000 against a high of 1000000 leaves the default.
  if (text.empty()) return fallback;
  const int value = ParseLeadingInt(text);
  return value < low || value > high ? fallback : value;
}

}  // namespace

std::filesystem::path ConsoleSettingsPath() { return platform::ConfigDirectory() / "QlxConsole.ini"; }

ConsoleSettings LoadConsoleSettings(const std::filesystem::path& file) {
  ConsoleSettings settings;
  const std::string feed = platform::ReadProfileString(file, kSection, kFeedKey, "fast");
  // Any text other than "exact", including another letter case, selects the fast feed.
  settings.feed = feed == "exact" ? FeedMode::Exact : FeedMode::Fast;
  settings.gapUs = ReadNumber(file, kGapKey, settings.gapUs, 0, 1'000'000);
  settings.lateAnswerMs = ReadNumber(file, kLateKey, settings.lateAnswerMs, 0, 60'000);
  return settings;
}

bool SaveConsoleSettings(const std::filesystem::path& file, const ConsoleSettings& settings) {
  const std::string gap = std::to_string(settings.gapUs);
  const std::string late = std::to_string(settings.lateAnswerMs);
  const std::array<platform::ProfileEntry, 3> entries{{
      {kFeedKey, settings.feed == FeedMode::Exact ? "exact" : "fast"},
      {kGapKey, gap},
      {kLateKey, late},
  }};
  std::error_code error;
  // A failure to create the folder is not reported here; the result returned is that of the write.
  std::filesystem::create_directories(file.parent_path(), error);
  return platform::WriteProfileStrings(file, kSection, entries);
}

void ApplyConsoleSettings(const ConsoleSettings& settings, DriveLink& link) {
  link.SetFeed(settings.feed);
  LinkTiming timing = link.Timing();
  timing.quietGap = std::chrono::microseconds(settings.gapUs);
  timing.lateAnswerBound = std::chrono::milliseconds(settings.lateAnswerMs);
  link.SetTiming(timing);
}

}  // namespace qlx
