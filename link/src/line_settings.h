// Line settings as the library's callers give them, applied to a termios record.
#pragma once

#include <termios.h>

#include <cstdint>

namespace kolvane {

struct LineSettings {
  std::uint32_t baud = 115200;
  std::uint8_t byteSize = 8;  // 5..8 data bits
  std::uint8_t parity = 0;    // 0 none, 1 odd, 2 even, other: as the device had it
  std::uint8_t stopBits = 0;  // 0 one, 1 one and a half (5 data bits only), 2 two, other: as it had
};

// Puts the line into raw binary mode with the given settings, keeping the device's other
// settings (hardware flow control among them). False when the line cannot do the settings.
bool ApplyLineSettings(termios& tio, const LineSettings& settings);

// True when the device took the speed and character format that were asked for.
bool LineSettingsTookEffect(const termios& wanted, const termios& actual);

}  // namespace kolvane
