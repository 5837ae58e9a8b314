// The main window's "Load": read the file and judge it by the count check.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "console/comm/status_text.h"
#include "console/comm/translatable.h"
#include "console/run/speed_position_file.h"

namespace qlx {

inline constexpr std::string_view kLoadedText = QT_TRANSLATE_NOOP("ConsoleText", "成功加载QLX文件");
inline constexpr std::string_view kLoadLengthMismatchText =
    QT_TRANSLATE_NOOP("ConsoleText", "加载文件长度不符，请检查文件");

struct TrajectoryLoad {
  bool opened = false;               // false: nothing changed, nothing to show
  bool enableButtons = false;        // streaming and flash buttons may be enabled
  std::optional<StatusText> status;  // part 5
  SpeedPositionReadReport report;
};

// Reads into `data` (kept even when the count check fails) and says what the window shows.
TrajectoryLoad LoadTrajectoryFile(const std::filesystem::path& path, SpeedPositionData& data);

}  // namespace qlx
