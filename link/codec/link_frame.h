// The fixed 8-byte frame of every request and answer on the drive line, and its two checks.
// Shared by libkolvane (the host side) and the virtual drive (the drive side).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kolvane {

inline constexpr std::size_t kFrameSize = 8;
using FrameBytes = std::array<std::uint8_t, kFrameSize>;
using CheckBytes = std::array<std::uint8_t, 2>;

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final XOR.
std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length);

// Check bytes 6 and 7 over bytes 0..5: CRC (low byte first) for mode 0, the XOR pair otherwise.
CheckBytes ComputeCheck(const std::uint8_t* firstSixBytes, std::int16_t checkMode);

FrameBytes BuildFrame(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                      std::uint16_t word2, std::int16_t checkMode);

bool CheckMatches(const FrameBytes& frame, std::int16_t checkMode);

struct FrameFields {
  std::uint8_t address = 0;
  std::uint8_t code = 0;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
};

// Reads the fields without judging the check.
FrameFields ParseFields(const FrameBytes& frame);

}  // namespace kolvane
