// Single drive commands on top of DriveTransact, each reporting only success or failure.
#pragma once

#include <cstdint>
#include <optional>

#include "words.h"

namespace qlx {

struct PairValues {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

// 0x95 with registers a and b; the two register values when answered.
std::optional<PairValues> ReadPair(std::uint8_t address, std::uint16_t registerA,
                                   std::uint16_t registerB);

// 0x96, answered with an echo of both words.
bool WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value);

// Any code with two words; the answer's words are not used.
bool SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1 = 0,
                 std::uint16_t word2 = 0);

// Moves go out as two words; the one value that has no positive twin is sent one step smaller.
WordPair SplitMoveWords(std::int32_t value);

enum class MoveOutcome { DriveSilent, MoveRejected, StartRejected, Started };

// Probe DriveAddress, then 0x29 (relative) or 0x28 (absolute) with the value, then 0x32 only if
// the move request was answered.
MoveOutcome MoveRelative(std::int32_t distance);
MoveOutcome MoveAbsolute(std::int32_t target);

}  // namespace qlx
