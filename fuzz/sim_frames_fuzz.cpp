// The virtual drive's receive side: bytes in arbitrary pieces and at arbitrary times go through
// the bus's frame assembly, the line's faults and the drives' protocol.
//
// Input: byte 0 picks the stations and their checks, byte 1 the line's faults, byte 2 the seed;
// then pieces, each a time step (a quarter millisecond per unit), a length (0..20) and the bytes.
//  - A frame assembler accounts for every byte: in frames, dropped, or waiting in a partial frame.
//  - On a clean line every answer is one frame from a station on the bus, in its own check, and
//    nothing counts as lost or damaged. On any line, no check lets through more damaged frames
//    than it judged.
//  - The drives' queue registers stay within the queue.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "sim/bus.h"
#include "sim/frame_assembler.h"

namespace {

using qlx::sim::BusOptions;

BusOptions OptionsFrom(std::uint8_t stations, std::uint8_t faults, std::uint8_t seed) {
  BusOptions options;
  options.stations.clear();
  const int count = 1 + stations % 3;
  for (int i = 0; i < count; ++i) {
    const std::int16_t mode =
        ((stations >> (2 + i)) & 1U) != 0 ? qlx::sim::kCheckXor : qlx::sim::kCheckCrc;
    options.stations.push_back({static_cast<std::uint8_t>(1 + i), mode});
  }
  options.eraseDelay = qlx::sim::Millis(1);
  options.saveDelay = qlx::sim::Millis(1);
  options.keepConsumed = 4;
  options.timing.baud = 0;
  qlx::sim::FaultOptions& f = options.faults;
  f.seed = seed;
  if ((faults & 0x01U) != 0) f.lose = 0.3;
  if ((faults & 0x02U) != 0) f.burst = 0.3;
  if ((faults & 0x04U) != 0) f.slip = 0.3;
  if ((faults & 0x08U) != 0) f.drop = 0.3;
  if ((faults & 0x10U) != 0) f.corrupt = 0.3;
  if ((faults & 0x20U) != 0) f.wrongEcho = 0.5;
  if ((faults & 0x40U) != 0) f.silentAfter = 5;
  f.burstMinBits = 1 + (faults >> 7) * 15;
  f.burstMaxBits = 16 + (faults >> 7) * 48;
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 4096) return 0;
  const BusOptions options = OptionsFrom(data[0], data[1], data[2]);
  const bool cleanLine = (data[1] & 0x7FU) == 0;
  qlx::sim::TimePoint now = qlx::sim::TimePoint{} + std::chrono::hours(1);
  qlx::sim::Bus bus(options, now, nullptr);
  qlx::sim::FrameAssembler assembler(options.frameGap);

  std::uint64_t fed = 0, framed = 0, dropped = 0;
  std::size_t at = 3;
  while (at + 2 <= size) {
    now += std::chrono::microseconds(250) * data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1] % 21, size - at - 2);
    const std::uint8_t* bytes = data + at + 2;
    at += 2 + length;

    bus.AdvanceTo(now);
    bus.ExpireFrames(now);
    const auto pieces = assembler.Feed(bytes, length, now);
    fed += length;
    framed += pieces.frames.size();
    dropped += pieces.dropped;
    const std::uint64_t waiting = fed - 8 * framed - dropped;
    if (waiting > 7 || (waiting == 0) != (assembler.Deadline() == qlx::sim::TimePoint::max()))
      std::abort();

    const std::vector<qlx::sim::Transmission> answers = bus.Receive(bytes, length, now);
    if (cleanLine) {
      for (const qlx::sim::Transmission& tx : answers) {
        if (tx.bytes.size() != kolvane::kFrameSize) std::abort();
        kolvane::FrameBytes frame{};
        std::copy(tx.bytes.begin(), tx.bytes.end(), frame.begin());
        if (bus.Find(frame[0]) == nullptr ||
            !kolvane::CheckMatches(frame, bus.CheckModeOf(frame[0]))) {
          std::abort();
        }
      }
    }
  }

  const qlx::sim::BusCounters& counters = bus.Counters();
  for (const qlx::sim::CheckTally& tally : counters.checks) {
    if (tally.requestsPassed > tally.damagedRequests || tally.answersPassed > tally.damagedAnswers)
      std::abort();
  }
  if (cleanLine && (counters.requestsDamaged != 0 || counters.requestsLost != 0)) std::abort();
  for (std::uint8_t address : bus.Addresses()) {
    qlx::sim::Station& station = *bus.Find(address);
    if (station.ReadRegister(qlx::reg::kQueueHead) >= 128 ||
        station.ReadRegister(qlx::reg::kQueueTail) >= 128) {
      std::abort();
    }
  }
  return 0;
}
