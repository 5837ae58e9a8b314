// Starting, stopping and pausing QLX motion, and the emergency stop.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/comm/drive_link.h"
#include "console/comm/translatable.h"

namespace qlx {

// Values of register 316, and the entries of the RunState menu.
enum class RunState : std::uint16_t { Stop = 0, Run = 1, Pause = 2 };

inline constexpr std::string_view kRunMenuTitle = QT_TRANSLATE_NOOP("ConsoleText", "RunState");
inline constexpr std::string_view kRunMenuRun = QT_TRANSLATE_NOOP("ConsoleText", "Run");
inline constexpr std::string_view kRunMenuStop = QT_TRANSLATE_NOOP("ConsoleText", "Stop");
inline constexpr std::string_view kRunMenuPause = QT_TRANSLATE_NOOP("ConsoleText", "Pause");

// Writes register 316 of `station` (echo-checked); true when the drive confirmed it.
bool WriteRunState(DriveLink& link, std::uint8_t station, RunState state);

// The Escape key of the single-drive windows: probe `station` and, only when it answers, send
// 0x3B. True when the stop was sent and answered.
bool EmergencyStop(DriveLink& link, std::uint8_t station);

// The axis network window's Escape key: 0x3B to every drive, without a probe.
bool EmergencyStopAll(DriveLink& link);

}  // namespace qlx
