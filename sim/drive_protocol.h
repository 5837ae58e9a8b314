// Command codes a drive understands and the registers it exposes.
#pragma once

#include <cstdint>

namespace qlx::sim {

namespace code {
inline constexpr std::uint8_t kProbe = 0x0E;
inline constexpr std::uint8_t kMotorEnable = 0x15;
inline constexpr std::uint8_t kMotorRelease = 0x16;
inline constexpr std::uint8_t kMoveAbsolute = 0x28;
inline constexpr std::uint8_t kMoveRelative = 0x29;
inline constexpr std::uint8_t kMoveStart = 0x32;
inline constexpr std::uint8_t kEmergencyStop = 0x3B;
inline constexpr std::uint8_t kStopMotion = 0x3C;
inline constexpr std::uint8_t kReadSetSpeed = 0x3E;
inline constexpr std::uint8_t kReadActualSpeed = 0x3F;
inline constexpr std::uint8_t kClearEncoder = 0x50;
inline constexpr std::uint8_t kFlashVerify = 0x76;
inline constexpr std::uint8_t kFlashErase = 0x77;
inline constexpr std::uint8_t kFlashWriteWord = 0x78;
inline constexpr std::uint8_t kFlashChecksum = 0x79;
inline constexpr std::uint8_t kQueuePoint = 0x7A;
inline constexpr std::uint8_t kQueuePointPosition = 0x7C;
inline constexpr std::uint8_t kQueuePointSpeed = 0x7D;
inline constexpr std::uint8_t kReadPair = 0x95;
inline constexpr std::uint8_t kWriteRegister = 0x96;
inline constexpr std::uint8_t kSaveToFlash = 0x97;
}  // namespace code

bool IsKnownCode(std::uint8_t code);
// Codes whose answer repeats the request words.
bool IsEchoCode(std::uint8_t code);
// Short name for the log, "0x42" for codes the drive does not know.
const char* CodeName(std::uint8_t code);

namespace reg {
inline constexpr std::uint16_t kBaudIndex = 12;
inline constexpr std::uint16_t kOperationMode = 36;
inline constexpr std::uint16_t kControlMode = 37;
inline constexpr std::uint16_t kEnable = 40;
inline constexpr std::uint16_t kMotionMode = 45;  // 0 relative, 1 absolute
inline constexpr std::uint16_t kClearFault = 52;
inline constexpr std::uint16_t kPlanningMode = 87;
inline constexpr std::uint16_t kSetPositionHigh = 170;
inline constexpr std::uint16_t kSetPositionLow = 171;
inline constexpr std::uint16_t kActualPositionHigh = 172;
inline constexpr std::uint16_t kActualPositionLow = 173;
inline constexpr std::uint16_t kClearQueue = 309;
inline constexpr std::uint16_t kQueueHead = 310;
inline constexpr std::uint16_t kQueueTail = 311;
inline constexpr std::uint16_t kQueueState = 312;
inline constexpr std::uint16_t kPeriod = 313;  // ms per queued point
inline constexpr std::uint16_t kAlarmLimit = 314;
inline constexpr std::uint16_t kRunMode = 315;   // 0 queue, 1 flash, 2 sine
inline constexpr std::uint16_t kRunState = 316;  // 0 stop, 1 run, 2 pause
inline constexpr std::uint16_t kAmplitudeHigh = 317;
inline constexpr std::uint16_t kAmplitudeLow = 318;
inline constexpr std::uint16_t kSinePeriod = 319;
inline constexpr std::uint16_t kRunCount = 320;  // 0 repeats without end
inline constexpr std::uint16_t kFilter = 321;
inline constexpr std::uint16_t kFlashInterval = 322;  // periods per flash point
}  // namespace reg

// Registers the drive computes on every read; writes to them change nothing.
bool IsReadOnlyRegister(std::uint16_t number);

}  // namespace qlx::sim
