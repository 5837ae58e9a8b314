#include "console/ui/sys_config.h"

#include <QCoreApplication>
#include <QString>

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "console/comm/decimal_text.h"
#include "console/comm/param_rows.h"
#include "console/comm/param_texts.h"
#include "console/ui/console_settings.h"
#include "platform/profile.h"
#include "platform/qt/config_location.h"

namespace qlx {

namespace {

constexpr int kLastTextKey = 15;
constexpr int kAddressKey = 16;
constexpr int kFirstStoredKey = 17;
constexpr int kChannel1Key = 21;
constexpr int kChannel2Key = 22;

// A profile value never holds a line break, so this default tells a missing key from an empty one.
constexpr std::string_view kMissing = "\n";

// Leading blanks, then the longest number there ("%lf" reading); no number gives 0. Independent
// of the process locale, which Qt sets from the environment.
double ParseLeadingDouble(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  if (start < text.size() && text[start] == '+') ++start;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  (void)end;
  if (error != std::errc()) return 0;
  return value;
}

// "%.f": no decimals, rounded.
std::string FormatWhole(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

}  // namespace

std::string SysConfigKey(int number) { return "PARAM" + std::to_string(number); }

std::filesystem::path SysConfigPath() {
  return platform::ConfigDirectory() / std::string(kSysConfigFileName);
}

std::string SysConfigReadText(const std::filesystem::path& file, SysConfigRead read) {
  const QString name = QString::fromStdString(file.string());
  switch (read) {
    case SysConfigRead::Loaded: return {};
    case SysConfigRead::Missing:
      return QCoreApplication::translate("SysConfig",
                                         "还没有设置文件%1，使用默认设置。关闭时将创建该文件。")
          .arg(name)
          .toStdString();
    case SysConfigRead::TooLarge: return SettingsFileTooLargeText(file);
    case SysConfigRead::Incomplete: break;
  }
  return QCoreApplication::translate("SysConfig", "读取文件%1错误,请检查文件完整性。")
      .arg(name)
      .toStdString();
}

SysConfigRead LoadSysConfig(const std::filesystem::path& file, MainWindowSettings& settings,
                            ParamTexts& texts, std::string* refusedAddress) {
  switch (platform::ProfileFileStateOf(file)) {
    case platform::ProfileFileState::Missing: return SysConfigRead::Missing;
    case platform::ProfileFileState::TooLarge: return SysConfigRead::TooLarge;
    case platform::ProfileFileState::Unreadable: return SysConfigRead::Incomplete;
    case platform::ProfileFileState::Readable: break;
  }
  std::array<std::string, kSysConfigKeys + 1> values;
  for (int n = 1; n <= kSysConfigKeys; ++n) {
    std::string value =
        platform::ReadProfileString(file, kSysConfigSection, SysConfigKey(n), kMissing);
    if (value == kMissing || (n > kLastTextKey && value.empty())) return SysConfigRead::Incomplete;
    if (n <= kLastTextKey) texts.Set(n, value);
    values[static_cast<std::size_t>(n)] = std::move(value);
  }
  if (const auto address = ParseDriveAddress(values[kAddressKey])) {
    settings.driveAddress = *address;
  } else if (refusedAddress) {
    *refusedAddress = values[kAddressKey];
  }
  for (std::size_t i = 0; i < settings.stored.size(); ++i) {
    settings.stored[i] = ParseLeadingDouble(values[kFirstStoredKey + i]);
  }
  settings.channel1 = ParseLeadingInt(values[kChannel1Key]);
  settings.channel2 = ParseLeadingInt(values[kChannel2Key]);
  return SysConfigRead::Loaded;
}

bool SaveSysConfig(const std::filesystem::path& file, const MainWindowSettings& settings,
                   const ParamTexts& texts) {
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // Keys and values stay alive here while the entries point at them.
  std::array<std::string, kSysConfigKeys + 1> keys;
  std::array<std::string, kSysConfigKeys + 1> values;
  for (int n = 1; n <= kLastTextKey; ++n) values[static_cast<std::size_t>(n)] = texts.Text(n);
  values[kAddressKey] = std::to_string(settings.driveAddress);
  for (std::size_t i = 0; i < settings.stored.size(); ++i) {
    values[kFirstStoredKey + i] = FormatWhole(settings.stored[i]);
  }
  values[kChannel1Key] = std::to_string(settings.channel1);
  values[kChannel2Key] = std::to_string(settings.channel2);

  std::array<platform::ProfileEntry, kSysConfigKeys> entries;
  for (int n = 1; n <= kSysConfigKeys; ++n) {
    const auto i = static_cast<std::size_t>(n);
    keys[i] = SysConfigKey(n);
    // A profile value is one line; a cell text with a line break keeps its first line.
    values[i] = values[i].substr(0, values[i].find_first_of("\r\n"));
    entries[i - 1] = {keys[i], values[i]};
  }
  // One rewrite for all keys: a close is quick and never leaves half old, half new settings.
  return platform::WriteProfileStrings(file, kSysConfigSection, entries);
}

}  // namespace qlx
