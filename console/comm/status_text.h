// What the console shows in a part of the main window's status bar: part, text, background.
#pragma once

#include <string>
#include <string_view>

#include "console/comm/translatable.h"

#include "common/rgb.h"

namespace qlx {

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kLightGrey{220, 220, 220};
inline constexpr Rgb kOrangeRed{255, 69, 0};

// Status bar parts the drive operations write to.
namespace status_part {
inline constexpr int kLink = 1;
inline constexpr int kEnable = 3;
inline constexpr int kRunMode = 4;
inline constexpr int kMessage = 5;
}  // namespace status_part

// The link and motor states in parts 1 and 3; the windows translate them in their own context,
// apart from the buttons of the same words.
inline constexpr std::string_view kLinkUpText = QT_TRANSLATE_NOOP("StatusText", "连接");
inline constexpr std::string_view kLinkDownText = QT_TRANSLATE_NOOP("StatusText", "断开");
inline constexpr std::string_view kEnabledText = QT_TRANSLATE_NOOP("StatusText", "使能");
inline constexpr std::string_view kReleasedText = QT_TRANSLATE_NOOP("StatusText", "释放");

struct StatusText {
  int part = 0;
  std::string text;
  Rgb colour = kLightGrey;
  friend bool operator==(const StatusText&, const StatusText&) = default;
};

}  // namespace qlx
