// How often each frame check lets a damaged frame through: CRC-16/MODBUS (check mode 0) and the
// XOR pair (any other mode), side by side.
//
// Error bursts are counted in the order bits cross the wire (each byte least significant bit
// first, bytes in frame order), as the virtual drive's --burst makes them: a burst of L bits flips
// its first and last bit and any of the bits between. For L up to 20 every burst is tried, each
// on a frame of random content; longer bursts and scattered bit errors are sampled. A frame that
// gained a byte on the line is judged on the first eight bytes, as the host reads them.
// The counters are the share of damaged frames each check passed ("crc_passed", "xor_passed")
// and how many damaged frames were judged ("frames").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "link/codec/link_frame.h"
#include "sim/fault_injector.h"

namespace {

constexpr std::int16_t kCrc = 0;
constexpr std::int16_t kXor = 1;

struct Tally {
  std::uint64_t frames = 0;
  std::uint64_t crcPassed = 0;
  std::uint64_t xorPassed = 0;
};

kolvane::FrameBytes RandomFrame(std::mt19937_64& random, std::int16_t mode) {
  const std::uint64_t r = random();
  return kolvane::BuildFrame(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                             static_cast<std::uint16_t>(r >> 16),
                             static_cast<std::uint16_t>(r >> 32), mode);
}

kolvane::FrameBytes Flipped(kolvane::FrameBytes frame, std::uint64_t wireBits) {
  for (int bit = 0; bit < 64; ++bit) {
    if (((wireBits >> bit) & 1U) != 0)
      frame[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(1U << (bit % 8));
  }
  return frame;
}

void Judge(Tally& tally, std::mt19937_64& random, std::uint64_t wireBits) {
  ++tally.frames;
  if (kolvane::CheckMatches(Flipped(RandomFrame(random, kCrc), wireBits), kCrc)) ++tally.crcPassed;
  if (kolvane::CheckMatches(Flipped(RandomFrame(random, kXor), wireBits), kXor)) ++tally.xorPassed;
}

void Report(benchmark::State& state, const Tally& tally) {
  state.counters["frames"] = static_cast<double>(tally.frames);
  state.counters["crc_passed"] =
      static_cast<double>(tally.crcPassed) / static_cast<double>(tally.frames);
  state.counters["xor_passed"] =
      static_cast<double>(tally.xorPassed) / static_cast<double>(tally.frames);
}

// Every burst of exactly L bits (L = state.range(0)) at every place in the frame, up to L = 20;
// a million samples of longer ones.
void BM_BurstOfLength(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  Tally tally;
  for (auto _ : state) {
    tally = {};
    std::mt19937_64 random(static_cast<std::uint64_t>(length));
    const std::uint64_t ends = 1ULL | (1ULL << (length - 1));
    const int inner = length > 2 ? length - 2 : 0;
    const bool everyOne = length <= 20;
    for (int start = 0; start + length <= 64; ++start) {
      const std::uint64_t patterns =
          everyOne ? (1ULL << inner) : 1000000 / static_cast<std::uint64_t>(65 - length);
      for (std::uint64_t p = 0; p < patterns; ++p) {
        const std::uint64_t middle = everyOne ? p : random() & ((1ULL << inner) - 1);
        Judge(tally, random, (ends | (middle << 1)) << start);
      }
    }
  }
  Report(state, tally);
}
BENCHMARK(BM_BurstOfLength)
    ->DenseRange(1, 24)
    ->Arg(32)
    ->Arg(48)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Bursts of 1 to 16 bits as the virtual drive makes them with --burst (its default --burst-bits).
void BM_SimulatorBursts(benchmark::State& state) {
  Tally tally;
  for (auto _ : state) {
    tally = {};
    qlx::sim::FaultOptions options;
    options.burst = 1;
    qlx::sim::FaultInjector line(options);
    std::mt19937_64 random(7);
    for (int i = 0; i < 1000000; ++i) {
      const qlx::sim::LineDamage damage = line.DecideLine(false);
      Judge(tally, random, damage.burstPattern << damage.burstStart);
    }
  }
  Report(state, tally);
}
BENCHMARK(BM_SimulatorBursts)->Iterations(1)->Unit(benchmark::kMillisecond);

// K bits flipped anywhere in the frame (K = state.range(0)), a million samples.
void BM_ScatteredBitErrors(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Tally tally;
  for (auto _ : state) {
    tally = {};
    std::mt19937_64 random(static_cast<std::uint64_t>(100 + count));
    for (int i = 0; i < 1000000; ++i) {
      std::uint64_t bits = 0;
      while (__builtin_popcountll(bits) < count) bits |= 1ULL << (random() % 64);
      Judge(tally, random, bits);
    }
  }
  Report(state, tally);
}
BENCHMARK(BM_ScatteredBitErrors)->DenseRange(2, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

// A stray byte on the line (the virtual drive's --slip that inserts one): the host takes the
// first eight of the nine bytes. A lost byte leaves seven, which the host never takes.
void BM_StrayByte(benchmark::State& state) {
  Tally tally;
  for (auto _ : state) {
    tally = {};
    std::mt19937_64 random(11);
    for (int i = 0; i < 1000000; ++i) {
      const std::uint64_t r = random();
      qlx::sim::LineDamage damage;
      damage.slip = true;
      damage.slipInserts = true;
      damage.slipPosition = static_cast<int>(r % 8);  // at 8 the frame's own bytes come first
      damage.slipByte = static_cast<std::uint8_t>(r >> 8);
      ++tally.frames;
      for (const std::int16_t mode : {kCrc, kXor}) {
        const kolvane::FrameBytes frame = RandomFrame(random, mode);
        const std::vector<std::uint8_t> sent = damage.Apply(frame.data());
        kolvane::FrameBytes taken{};
        std::copy_n(sent.begin(), taken.size(), taken.begin());
        if (kolvane::CheckMatches(taken, mode))
          ++(mode == kCrc ? tally.crcPassed : tally.xorPassed);
      }
    }
  }
  Report(state, tally);
}
BENCHMARK(BM_StrayByte)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
