// The drive's trajectory flash: 10000 16-bit words, a stored checksum and the verify step.
// Like real flash, an erased word reads 0xFFFF and programming can only clear bits, so a
// word written twice without an erase in between holds the AND of both values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "sim/queued_point.h"

namespace qlx::sim {

enum class VerifyResult { None, Match, Mismatch };

class FlashMemory {
 public:
  FlashMemory();

  void Erase();
  // False when the index lies beyond the flash.
  bool Write(std::uint16_t index, std::uint16_t value);
  void StoreChecksum(std::uint32_t crc) { expected_ = crc; }

  // Recomputes the CRC over words 0..2N+1 (N = word 0) and compares it with the stored one.
  VerifyResult Verify();
  // The CRC the last Verify computed.
  std::uint32_t LastComputed() const { return computed_; }
  VerifyResult LastVerify() const { return lastVerify_; }
  // True while the contents are unchanged since a matching verify.
  bool Verified() const { return verified_; }

  std::uint16_t Word(std::size_t index) const { return words_[index]; }
  // Word count the header claims (2N + 2), or 0 when word 0 was never written.
  std::size_t ImageWords() const;
  std::size_t WordsWritten() const { return wordsWritten_; }
  std::vector<std::uint16_t> Image() const;
  // The stored points, positions and speeds sign-extended.
  std::vector<QueuedPoint> Points() const;

  std::uint64_t Erases() const { return erases_; }
  std::uint64_t VerifyMatches() const { return matches_; }
  std::uint64_t VerifyMismatches() const { return mismatches_; }

 private:
  std::vector<std::uint16_t> words_;
  std::vector<bool> written_;
  std::size_t wordsWritten_ = 0;
  std::optional<std::uint32_t> expected_;
  std::uint32_t computed_ = 0;
  VerifyResult lastVerify_ = VerifyResult::None;
  bool verified_ = false;
  std::uint64_t erases_ = 0;
  std::uint64_t matches_ = 0;
  std::uint64_t mismatches_ = 0;
};

}  // namespace qlx::sim
