// Command codes and drive registers of the QLX drive protocol.
#pragma once

#include <cstdint>

namespace qlx {

// The Code byte of a request.
namespace Code {
inline constexpr std::uint8_t Probe = 0x0E;
inline constexpr std::uint8_t MotorEnable = 0x15;
inline constexpr std::uint8_t MotorRelease = 0x16;
inline constexpr std::uint8_t MoveAbsolute = 0x28;
inline constexpr std::uint8_t MoveRelative = 0x29;
inline constexpr std::uint8_t MoveStart = 0x32;
inline constexpr std::uint8_t EmergencyStop = 0x3B;
inline constexpr std::uint8_t StopMotion = 0x3C;
inline constexpr std::uint8_t ReadSetSpeed = 0x3E;
inline constexpr std::uint8_t ReadActualSpeed = 0x3F;
inline constexpr std::uint8_t ClearEncoder = 0x50;
inline constexpr std::uint8_t FlashVerify = 0x76;
inline constexpr std::uint8_t FlashErase = 0x77;
inline constexpr std::uint8_t FlashWriteWord = 0x78;
inline constexpr std::uint8_t FlashChecksum = 0x79;
inline constexpr std::uint8_t QueuePoint = 0x7A;
inline constexpr std::uint8_t QueuePointPosition = 0x7C;
inline constexpr std::uint8_t QueuePointSpeed = 0x7D;
inline constexpr std::uint8_t ReadPair = 0x95;
inline constexpr std::uint8_t WriteRegister = 0x96;
inline constexpr std::uint8_t SaveToFlash = 0x97;
}  // namespace Code

// Drive register numbers (decimal, as the drive documents them).
namespace Reg {
inline constexpr std::uint16_t BaudRateIndex = 12;
inline constexpr std::uint16_t FilterPartner = 21;  // read beside 321, value unused
inline constexpr std::uint16_t OperationMode = 36;
inline constexpr std::uint16_t ControlMode = 37;
inline constexpr std::uint16_t EnableState = 40;
inline constexpr std::uint16_t EnablePartner = 41;  // read beside 40, value unused
inline constexpr std::uint16_t MotionMode = 45;     // 0 relative, 1 absolute
inline constexpr std::uint16_t ClearFault = 52;
inline constexpr std::uint16_t PlanningMode = 87;
inline constexpr std::uint16_t SetPositionHigh = 170;
inline constexpr std::uint16_t SetPositionLow = 171;
inline constexpr std::uint16_t ActualPositionHigh = 172;
inline constexpr std::uint16_t ActualPositionLow = 173;
inline constexpr std::uint16_t ClearQueue = 309;
inline constexpr std::uint16_t QueueHead = 310;
inline constexpr std::uint16_t QueueTail = 311;
inline constexpr std::uint16_t QueueState = 312;
inline constexpr std::uint16_t QlxPeriod = 313;
inline constexpr std::uint16_t QueueAlarmLimit = 314;
inline constexpr std::uint16_t RunMode = 315;
inline constexpr std::uint16_t StartStop = 316;
inline constexpr std::uint16_t SineAmplitudeHigh = 317;
inline constexpr std::uint16_t SineAmplitudeLow = 318;
inline constexpr std::uint16_t SinePeriod = 319;
inline constexpr std::uint16_t RunCount = 320;
inline constexpr std::uint16_t Filter = 321;
inline constexpr std::uint16_t FlashRunInterval = 322;
}  // namespace Reg

// Values of register 312.
namespace QueueStateValue {
inline constexpr std::uint16_t Full = 0;
inline constexpr std::uint16_t Empty = 1;
inline constexpr std::uint16_t LackingData = 2;
inline constexpr std::uint16_t Normal = 3;
}  // namespace QueueStateValue

inline constexpr std::uint8_t kBroadcastAddress = 255;

// The drive's point queue is a ring of this many slots.
inline constexpr int kQueueSlots = 128;

// Points waiting in the ring for a given head and tail.
constexpr int QueuedPoints(int head, int tail) {
  return tail >= head ? tail - head : tail - head + kQueueSlots;
}

}  // namespace qlx
