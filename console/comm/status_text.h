// What the console shows in a part of the main window's status bar: part, text, background.
#pragma once

#include <string>

#include "rgb.h"

namespace qlx {

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kLightGrey{220, 220, 220};
inline constexpr Rgb kOrangeRed{255, 69, 0};

// Status bar parts the drive operations write to.
namespace StatusPart {
inline constexpr int Link = 1;
inline constexpr int Enable = 3;
inline constexpr int RunMode = 4;
inline constexpr int Message = 5;
}  // namespace StatusPart

struct StatusText {
  int part = 0;
  std::string text;
  Rgb colour = kLightGrey;
  friend bool operator==(const StatusText&, const StatusText&) = default;
};

}  // namespace qlx
