/*
 * Builds, checks and parses the fixed 8-byte frame. BuildFrame packs the address, the code and two
 * high-byte-first words into bytes 0..5, then ComputeCheck fills bytes 6 and 7. CheckMatches
 * recomputes that check over a received frame, and ParseFields reads the fields back without
 * judging it.
 */
#include "link/codec/link_frame.h"

namespace kolvane {

std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Reflected form: shift right and fold in 0xA001 when the bit shifted out was 1.
      crc = (crc & 1U) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                       : static_cast<std::uint16_t>(crc >> 1);
    }
  }
  return crc;
}

CheckBytes ComputeCheck(const std::uint8_t* b, std::int16_t checkMode) {
  if (checkMode == 0) {
    const std::uint16_t crc = Crc16Modbus(b, 6);
    // Low byte goes first, so it lands in byte 6.
    return {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
  }
  // Any nonzero mode: bytes 01 03 00 10 00 02 give check bytes 01 (01^00^00) and 11 (03^10^02).
  return {static_cast<std::uint8_t>(b[0] ^ b[2] ^ b[4]),
          static_cast<std::uint8_t>(b[1] ^ b[3] ^ b[5])};
}

FrameBytes BuildFrame(std::uint8_t address, std::uint8_t code, std::uint16_t word1,
                      std::uint16_t word2, std::int16_t checkMode) {
  FrameBytes f{};
  f[0] = address;
  f[1] = code;
  f[2] = static_cast<std::uint8_t>(word1 >> 8);
  f[3] = static_cast<std::uint8_t>(word1 & 0xFF);
  f[4] = static_cast<std::uint8_t>(word2 >> 8);
  f[5] = static_cast<std::uint8_t>(word2 & 0xFF);
  const CheckBytes check = ComputeCheck(f.data(), checkMode);
  f[6] = check[0];
  f[7] = check[1];
  return f;
}

bool CheckMatches(const FrameBytes& frame, std::int16_t checkMode) {
  const CheckBytes check = ComputeCheck(frame.data(), checkMode);
  return frame[6] == check[0] && frame[7] == check[1];
}

FrameFields ParseFields(const FrameBytes& frame) {
  FrameFields fields;
  fields.address = frame[0];
  fields.code = frame[1];
  fields.word1 = static_cast<std::uint16_t>((frame[2] << 8) | frame[3]);
  fields.word2 = static_cast<std::uint16_t>((frame[4] << 8) | frame[5]);
  return fields;
}

}  // namespace kolvane
