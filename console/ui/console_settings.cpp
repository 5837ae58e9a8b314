/*
 * Reads and writes the console's own settings file: the feed mode, quiet gap and late-answer bound
 * in section LINK, and the recent file names in section RECENT. Loading refuses a file that is too
 * large; otherwise it reads each key on its own, falling back to its default. Saving writes both
 * sections. ApplyConsoleSettings hands the feed to the session and the two times to the link's
 * timing.
 */
#include "console/ui/console_settings.h"

#include "console/ui/console_session.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <string>

#include "common/file_limits.h"
#include "console/comm/decimal_text.h"
#include "platform/profile.h"
#include "platform/qt/config_location.h"

namespace qlx {

namespace {

constexpr std::string_view kSection = "LINK";
constexpr std::string_view kFeedKey = "FEED";
constexpr std::string_view kGapKey = "GAP_US";
constexpr std::string_view kLateKey = "LATE_ANSWER_MS";

constexpr std::string_view kRecentSection = "RECENT";

// Keys count from 1: index 0 gives FILE1 and index 4 gives FILE5.
std::string RecentKey(std::size_t index) { return "FILE" + std::to_string(index + 1); }

int ReadNumber(const std::filesystem::path& file, std::string_view key, int fallback, int low,
               int high) {
  const std::string text = platform::ReadProfileString(file, kSection, key, "");
  if (text.empty()) return fallback;
  const int value = ParseLeadingInt(text);
  // An absent key and a value outside low..high both give the fallback, so GAP_US=2000000 is above
  // 1'000'000 and keeps the default gap.
  return value < low || value > high ? fallback : value;
}

}  // namespace

std::filesystem::path ConsoleSettingsPath() {
  return platform::ConfigDirectory() / "QlxConsole.ini";
}

ConsoleSettings LoadConsoleSettings(const std::filesystem::path& file, bool* tooLarge) {
  ConsoleSettings settings;
  const bool refused = platform::ProfileFileStateOf(file) == platform::ProfileFileState::TooLarge;
  // tooLarge is written whichever way the check goes, so a caller's flag never keeps a stale
  // value.
  if (tooLarge) *tooLarge = refused;
  if (refused) return settings;
  const std::string feed = platform::ReadProfileString(file, kSection, kFeedKey, "fast");
  settings.feed = feed == "exact" ? FeedMode::Exact : FeedMode::Fast;
  settings.gapUs = ReadNumber(file, kGapKey, settings.gapUs, 0, 1'000'000);
  settings.lateAnswerMs = ReadNumber(file, kLateKey, settings.lateAnswerMs, 0, 60'000);
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    const std::string recent = platform::ReadProfileString(file, kRecentSection, RecentKey(i), "");
    // Empty slots are skipped, so a gap between FILE2 and FILE4 closes up in the list.
    if (!recent.empty()) settings.recentFiles.push_back(recent);
  }
  return settings;
}

std::string SettingsFileTooLargeText(const std::filesystem::path& file) {
  return QCoreApplication::translate(
             "SysConfig",
             "设置文件%1大于%2 "
             "MB，不是QLX的设置文件：未读取，使用默认设置，关闭时也不覆盖它。请移走或删除该文件。")
      .arg(QString::fromStdString(file.string()))
      .arg(kLargestSettingsFileBytes / kBytesPerMegabyte)
      .toStdString();
}

bool SaveConsoleSettings(const std::filesystem::path& file, const ConsoleSettings& settings) {
  const std::string gap = std::to_string(settings.gapUs);
  const std::string late = std::to_string(settings.lateAnswerMs);
  const std::array<platform::ProfileEntry, 3> entries{{
      {kFeedKey, settings.feed == FeedMode::Exact ? "exact" : "fast"},
      {kGapKey, gap},
      {kLateKey, late},
  }};
  // Quoted, so that a name's own blanks or quotes at its ends survive the reading.
  std::array<std::string, kRecentFileCount> recentValues;
  std::array<std::string, kRecentFileCount> recentKeys;
  std::array<platform::ProfileEntry, kRecentFileCount> recent;
  for (std::size_t i = 0; i < kRecentFileCount; ++i) {
    recentKeys[i] = RecentKey(i);
    // Slots past the list's end keep an empty value and are still written, so all five keys go out
    // on every save.
    if (i < settings.recentFiles.size()) recentValues[i] = '"' + settings.recentFiles[i] + '"';
    recent[i] = {recentKeys[i], recentValues[i]};
  }
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // The RECENT section is written only when the LINK section succeeded, since && stops at the
  // first false.
  return platform::WriteProfileStrings(file, kSection, entries) &&
         platform::WriteProfileStrings(file, kRecentSection, recent);
}

void RememberRecentFile(ConsoleSettings& settings, const std::string& file) {
  if (file.empty() || file.find_first_of("\r\n") != std::string::npos) return;
  ForgetRecentFile(settings, file);
  // Removing first and then inserting moves an existing name to the front: with A,B,C, remembering
  // C gives C,A,B. A sixth new name pushes out the oldest.
  settings.recentFiles.insert(settings.recentFiles.begin(), file);
  if (settings.recentFiles.size() > kRecentFileCount) settings.recentFiles.resize(kRecentFileCount);
}

void ForgetRecentFile(ConsoleSettings& settings, const std::string& file) {
  std::erase(settings.recentFiles, file);
}

void ApplyConsoleSettings(const ConsoleSettings& settings, ui::ConsoleSession& session) {
  session.SetFeed(settings.feed);
  DriveLink& link = session.Link();
  // The timing is copied, changed in two fields and set back, so the link's other timing fields
  // stay as they were.
  LinkTiming timing = link.Timing();
  timing.quietGap = std::chrono::microseconds(settings.gapUs);
  timing.lateAnswerBound = std::chrono::milliseconds(settings.lateAnswerMs);
  link.SetTiming(timing);
}

}  // namespace qlx
