/*
 * Wraps single DriveTransact calls as register reads, register writes and bare commands, and
 * builds moves on them: probe the drive, send the move words, then start.
 */
#include "drive_commands.h"

#include <limits>

#include "drive_codes.h"
#include "drive_transact.h"
#include "link_state.h"

namespace qlx {

std::optional<PairValues> ReadPair(std::uint8_t address, std::uint16_t registerA,
                                   std::uint16_t registerB) {
  // The register numbers go out as the request words, and whatever these two hold after a
  // successful DriveTransact is returned as the pair.
  std::uint16_t first = registerA;
  std::uint16_t second = registerB;
  if (!DriveTransact(Code::ReadPair, first, address, second)) return std::nullopt;
  return PairValues{first, second};
}

bool WriteRegister(std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
  // DriveTransact takes the station between the two words.
  return DriveTransact(Code::WriteRegister, reg, address, value);
}

bool SendCommand(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                 std::uint16_t word2) {
  return DriveTransact(code, word1, address, word2);
}

WordPair SplitMoveWords(std::int32_t value) {
  // For example, -2147483648 goes out as -2147483647; every other value passes unchanged.
  if (value == std::numeric_limits<std::int32_t>::min()) value += 1;
  return SplitWords(value);
}

namespace {

MoveOutcome Move(std::uint8_t code, std::int32_t value) {
  const WordPair words = SplitMoveWords(value);
  if (!ProbeDrive()) return MoveOutcome::DriveSilent;
  const std::uint8_t address = DriveAddressByte();
  if (!SendCommand(address, code, words.high, words.low)) return MoveOutcome::MoveRejected;
  // MoveStart goes out with both words zero, from SendCommand's defaults.
  if (!SendCommand(address, Code::MoveStart)) return MoveOutcome::StartRejected;
  return MoveOutcome::Started;
}

}  // namespace

MoveOutcome MoveRelative(std::int32_t distance) { return Move(Code::MoveRelative, distance); }
MoveOutcome MoveAbsolute(std::int32_t target) { return Move(Code::MoveAbsolute, target); }

}  // namespace qlx
