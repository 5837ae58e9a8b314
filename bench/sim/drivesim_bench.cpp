// How fast the virtual bus answers: request/answer round trips through libkolvane over the
// pseudo-terminal at several line speeds (the wire time it adds is what a host's throughput
// figures rest on), and the drive model's own cost per queued and consumed point.
#include <benchmark/benchmark.h>

#include "common/protocol/drive_protocol.h"
#include "kolvane.h"
#include "sim/drivesim.h"
#include "sim/station.h"

namespace {

using namespace qlx;
using namespace qlx::sim;

void BM_ReadPairRoundTrip(benchmark::State& state) {
  BusOptions options;
  options.timing.baud = static_cast<std::uint32_t>(state.range(0));
  options.timing.turnaround = Micros(state.range(0) == 0 ? 0 : 300);
  DriveSim sim(options);
  sim.Start();
  InitLib();
  if (OpenComPath(sim.SlavePath().c_str(), 115200, 8, 0, 0) != 1)
    state.SkipWithError("cannot open the bus");
  for (auto _ : state) {
    std::uint16_t head = 0;
    std::uint16_t tail = 0;
    if (SendData(1, code::kReadPair, reg::kQueueHead, reg::kQueueTail, kCheckCrc) != 1 ||
        RecivedData(1, code::kReadPair, &head, &tail, kCheckCrc) != 1) {
      state.SkipWithError("no answer");
      break;
    }
  }
  CloseCom();
  ExitLib();
  state.counters["exchanges/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  sim.Stop();
}
BENCHMARK(BM_ReadPairRoundTrip)
    ->Arg(0)
    ->Arg(115200)
    ->Arg(9600)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_StationQueueAndConsume(benchmark::State& state) {
  TimePoint now{};
  Station station(StationSettings{}, now);
  station.Execute({code::kWriteRegister, reg::kQlxPeriod, 1}, now);
  station.Execute({code::kWriteRegister, reg::kStartStop, 1}, now);
  for (auto _ : state) {
    station.Execute({code::kQueuePoint, 5, 1}, now);
    now += Millis(1);
    station.AdvanceTo(now);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_StationQueueAndConsume);

}  // namespace

BENCHMARK_MAIN();
