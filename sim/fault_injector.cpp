/*
 * Turns seeded random draws into faults. Decide chooses, per answer, drop, wrong echo, one flipped
 * bit and delay from one generator; DecideLine chooses, per frame on the line, loss, an error
 * burst and a slipped byte from a second one, and LineDamage::Apply produces the bytes that
 * arrive. Silent marks the frames after a set count.
 */
#include "sim/fault_injector.h"

#include <algorithm>

#include "link/codec/link_frame.h"

namespace qlx::sim {

std::vector<std::uint8_t> LineDamage::Apply(const std::uint8_t* frame,
                                            std::vector<bool>* damaged) const {
  std::vector<std::uint8_t> bytes(frame, frame + kolvane::kFrameSize);
  for (int i = 0; i < burstBits; ++i) {
    if (((burstPattern >> i) & 1U) == 0) continue;
    // bit / 8 picks the byte and bit % 8 its bit from the least significant up, matching wire
    // order; the burst is laid on before any slip, so positions refer to the frame as sent.
    const int bit = burstStart + i;
    bytes[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1U << (bit % 8));
  }
  if (slip) {
    const auto at = bytes.begin() + slipPosition;
    if (slipInserts) {
      bytes.insert(at, slipByte);
    } else {
      bytes.erase(at);
    }
  }
  if (damaged != nullptr) {
    damaged->assign(bytes.size(), false);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      (*damaged)[i] = i >= kolvane::kFrameSize || bytes[i] != frame[i];
    }
  }
  return bytes;
}

FaultInjector::FaultInjector(const FaultOptions& options)
    : options_(options), random_(options.seed), lineRandom_(options.seed ^ 0x9E3779B97F4A7C15ULL) {}

double FaultInjector::Draw(std::mt19937_64& random) {
  // 53 random bits into [0, 1), independent of the library's distribution algorithms.
  return static_cast<double>(random() >> 11) * 0x1.0p-53;
}

FaultDecision FaultInjector::Decide(bool echoCode) {
  const double drop = Draw(random_);
  const double wrongEcho = Draw(random_);
  const double corrupt = Draw(random_);
  const double delay = Draw(random_);
  // All five draws come before any decision, so the generator moves on by the same amount whatever
  // is chosen.
  const std::uint64_t where = random_();
  FaultDecision decision;
  decision.drop = drop < options_.drop;
  decision.wrongEcho = echoCode && wrongEcho < options_.wrongEcho;
  decision.corrupt = corrupt < options_.corrupt;
  // Byte and bit come from the low and the next three bits of one draw: where 29 gives byte 5, bit
  // 3.
  decision.corruptByte = static_cast<int>(where % 8);
  decision.corruptBit = static_cast<int>((where / 8) % 8);
  decision.delay = delay < options_.delay;
  return decision;
}

LineDamage FaultInjector::DecideLine(bool request) {
  const double lose = Draw(lineRandom_);
  const double burst = Draw(lineRandom_);
  const double slip = Draw(lineRandom_);
  const std::uint64_t shape = lineRandom_();
  const std::uint64_t pattern = lineRandom_();
  const std::uint64_t where = lineRandom_();

  LineDamage damage;
  damage.lost = request && lose < options_.lose;
  // A lost request returns only after all six draws were taken, keeping later frames' faults
  // unchanged.
  if (damage.lost) return damage;
  if (burst < options_.burst) {
    const int low = std::clamp(options_.burstMinBits, 1, 64);
    const int high = std::clamp(options_.burstMaxBits, low, 64);
    // Example with 1 to 16 bits: length is 1 plus shape % 16, and the start lies in 0..64 minus
    // length, so the burst never passes bit 63.
    damage.burstBits = low + static_cast<int>(shape % static_cast<std::uint64_t>(high - low + 1));
    damage.burstStart =
        static_cast<int>((shape >> 8) % static_cast<std::uint64_t>(65 - damage.burstBits));
    // The burst's ends always flip; what lies between them at random.
    const std::uint64_t ends = 1ULL | (1ULL << (damage.burstBits - 1));
    // A shift by 64 is undefined, hence the full mask; a 4-bit burst gets mask 0xF and ends 0x9,
    // leaving bits 1 and 2 random.
    const std::uint64_t inside = damage.burstBits == 64 ? ~0ULL : (1ULL << damage.burstBits) - 1;
    damage.burstPattern = (pattern & inside) | ends;
  }
  if (slip < options_.slip) {
    damage.slip = true;
    damage.slipInserts = (where & 1U) != 0;
    // Inserts may go at 0..8, including after the last byte; deletes name one of bytes 0..7; the
    // stray byte is bits 16..23 of the same draw.
    damage.slipPosition = static_cast<int>((where >> 1) % (damage.slipInserts ? 9U : 8U));
    damage.slipByte = static_cast<std::uint8_t>(where >> 16);
  }
  return damage;
}

bool FaultInjector::Silent(std::uint64_t frameNumber) const {
  // With silentAfter 3, frames 1 to 3 pass and frame 4 on is silent; the cast happens only once
  // the negative case is ruled out.
  return options_.silentAfter >= 0 &&
         frameNumber > static_cast<std::uint64_t>(options_.silentAfter);
}

}  // namespace qlx::sim
