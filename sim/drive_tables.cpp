/*
 * Gives command codes their log names and tells which registers are computed by the drive.
 * CodeName doubles as the known-code test: an unknown code gets a hex name in a per-thread buffer,
 * so IsKnownCode only looks for a leading '0', which none of the listed names has.
 */
#include "sim/drive_tables.h"

#include <cstdio>

namespace qlx::sim {

const char* CodeName(std::uint8_t c) {
  switch (c) {
    case code::kProbe: return "probe";
    case code::kMotorEnable: return "enable";
    case code::kMotorRelease: return "release";
    case code::kMoveAbsolute: return "move-absolute";
    case code::kMoveRelative: return "move-relative";
    case code::kMoveStart: return "move-start";
    case code::kEmergencyStop: return "emergency-stop";
    case code::kStopMotion: return "stop";
    case code::kReadSetSpeed: return "read-set-speed";
    case code::kReadActualSpeed: return "read-actual-speed";
    case code::kClearEncoder: return "clear-encoder";
    case code::kFlashVerify: return "flash-verify";
    case code::kFlashErase: return "flash-erase";
    case code::kFlashWriteWord: return "flash-write";
    case code::kFlashChecksum: return "flash-checksum";
    case code::kQueuePoint: return "queue-point";
    case code::kQueuePointPosition: return "queue-position";
    case code::kQueuePointSpeed: return "queue-speed";
    case code::kReadPair: return "read";
    case code::kWriteRegister: return "write";
    case code::kSaveToFlash: return "save";
    default: break;
  }
  // Each thread has its own buffer, but a returned hex name is overwritten by that thread's next
  // unknown code.
  static thread_local char unknown[8];
  std::snprintf(unknown, sizeof unknown, "0x%02X", c);
  return unknown;
}

bool IsKnownCode(std::uint8_t c) { return CodeName(c)[0] != '0'; }

bool IsReadOnlyRegister(std::uint16_t number) {
  // Read-only ranges: 170 to 173 (set and actual position halves) and 310 to 312 (queue head, tail
  // and state); 309, which clears the queue, is not among them.
  return (number >= reg::kSetPositionHigh && number <= reg::kActualPositionLow) ||
         (number >= reg::kQueueHead && number <= reg::kQueueState);
}

}  // namespace qlx::sim
