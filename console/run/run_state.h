// Starting, stopping and pausing QLX motion, and the emergency stop.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "console/comm/translatable.h"

namespace qlx {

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
