// The QLX drive protocol's facts, stated once for both ends of the line: the console that asks
// and the virtual drive that answers. Numbers and names only; what each side does with them
// stays with that side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qlx {

// The Code byte of a request.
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

// Codes whose answer repeats both request words (erase, register write, save to flash).
constexpr bool IsEchoCode(std::uint8_t c) {
  return c == code::kFlashErase || c == code::kWriteRegister || c == code::kSaveToFlash;
}

// Drive register numbers (decimal, as the drive documents them).
namespace reg {
inline constexpr std::uint16_t kBaudRateIndex = 12;
inline constexpr std::uint16_t kFilterPartner = 21;  // read beside 321, value unused
inline constexpr std::uint16_t kOperationMode = 36;
inline constexpr std::uint16_t kControlMode = 37;
inline constexpr std::uint16_t kEnableState = 40;    // nonzero enabled, 0 released
inline constexpr std::uint16_t kEnablePartner = 41;  // read beside 40, value unused
inline constexpr std::uint16_t kMotionMode = 45;     // 0 relative, 1 absolute
inline constexpr std::uint16_t kClearFault = 52;     // write 1
inline constexpr std::uint16_t kPlanningMode = 87;
inline constexpr std::uint16_t kSetPositionHigh = 170;
inline constexpr std::uint16_t kSetPositionLow = 171;
inline constexpr std::uint16_t kActualPositionHigh = 172;
inline constexpr std::uint16_t kActualPositionLow = 173;
inline constexpr std::uint16_t kClearQueue = 309;  // write 1
inline constexpr std::uint16_t kQueueHead = 310;
inline constexpr std::uint16_t kQueueTail = 311;
inline constexpr std::uint16_t kQueueState = 312;  // a QueueState
inline constexpr std::uint16_t kQlxPeriod = 313;   // ms per queued point
inline constexpr std::uint16_t kQueueAlarmLimit = 314;
inline constexpr std::uint16_t kRunMode = 315;    // 0 queue, 1 flash, 2 sine
inline constexpr std::uint16_t kStartStop = 316;  // a RunState
inline constexpr std::uint16_t kSineAmplitudeHigh = 317;
inline constexpr std::uint16_t kSineAmplitudeLow = 318;
inline constexpr std::uint16_t kSinePeriod = 319;  // ms
inline constexpr std::uint16_t kRunCount = 320;    // 0 repeats without end
inline constexpr std::uint16_t kFilter = 321;
inline constexpr std::uint16_t kFlashRunInterval = 322;  // QLX periods per flash point
}  // namespace reg

// Values of register 312.
enum class QueueState : std::uint16_t { Full = 0, Empty = 1, LackingData = 2, Normal = 3 };

// Values of register 316, and the entries of the RunState menu.
enum class RunState : std::uint16_t { Stop = 0, Run = 1, Pause = 2 };

// Every drive on the bus takes a request to this address.
inline constexpr std::uint8_t kBroadcastAddress = 255;

// The drive's point queue is a ring of this many slots; one always stays free, so head == tail
// means empty.
inline constexpr int kQueueSlots = 128;

// Points waiting in the ring for a given head and tail.
constexpr int QueuedPoints(int head, int tail) {
  return tail >= head ? tail - head : tail - head + kQueueSlots;
}

// 16-bit words the drive's trajectory flash holds: two header words and two per point.
inline constexpr std::size_t kFlashWords = 10000;

}  // namespace qlx
