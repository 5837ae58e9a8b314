// SysConfig.ini: the parameter table's texts and a few main-window settings, kept between runs
// in section "CUSTOM" under keys PARAM1 .. PARAM22.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/comm/param_texts.h"

namespace qlx {

inline constexpr std::string_view kSysConfigFileName = "SysConfig.ini";
inline constexpr std::string_view kSysConfigSection = "CUSTOM";
inline constexpr int kSysConfigKeys = 22;

// What the main window keeps in the file besides the parameter texts.
struct MainWindowSettings {
  int driveAddress = 1;                                        // PARAM16: the link's drive address
  std::array<double, 4> stored{20000.0, -10000.0, 1.0, 10.0};  // PARAM17 .. PARAM20
  int channel1 = 0;  // PARAM21: what chart channel 1 shows
  int channel2 = 1;  // PARAM22
};

// "PARAM1" .. "PARAM22".
std::string SysConfigKey(int number);

// The file in the console's settings directory.
std::filesystem::path SysConfigPath();

enum class SysConfigRead {
  Loaded,      // all 22 keys read
  Missing,     // no file yet (a first start): the defaults hold
  Incomplete,  // a key missing or empty, or the file unreadable: read as far as it goes
  TooLarge,    // larger than kLargestSettingsFileBytes: not read, and not written on close
};

// What the main window says about a file that did not load; empty for Loaded.
std::string SysConfigReadText(const std::filesystem::path& file, SysConfigRead read);

// Reads keys 1 to 22 in order. Keys 1 to 15 go to the parameter texts as they are read (they
// may be empty: a cell nobody filled); after key 22, `settings` (the drive address among them) is
// set. Stops at the first missing key (or an empty one among 16 to 22, which the console never
// writes empty) and returns Incomplete; what was read so far stays. Missing and TooLarge read
// nothing.
// A drive address that is not a whole number from 1 to 255 is not taken (a huge number would
// otherwise end as 255, every drive on the bus): the address stays as it was, and the text goes
// to `refusedAddress` when given.
SysConfigRead LoadSysConfig(const std::filesystem::path& file, MainWindowSettings& settings,
                            ParamTexts& texts, std::string* refusedAddress = nullptr);

// Writes all 22 keys (creating the file and its directory when missing). False when the file
// could not be written.
bool SaveSysConfig(const std::filesystem::path& file, const MainWindowSettings& settings,
                   const ParamTexts& texts);

}  // namespace qlx
