// The console's streaming and flash download against the virtual drive bus on a realistic
// line: 115200 baud and a 300 us drive turnaround.
//
// Streaming: the queue is primed, motion started, then the feed step runs on the main
// window's 5 ms tick for a few seconds. Reported: points sent per second, and the drive's
// queue under-runs in that window (periods that found the queue empty while running).
// Flash: a 4999-point download, erase (the console's fixed 3 s wait) included.
#include <benchmark/benchmark.h>
#include <kolvane.h>

#include <chrono>
#include <thread>

#include <drivesim.h>

#include "flash_downloader.h"
#include "flash_image.h"
#include "link_state.h"
#include "queue_feeder.h"
#include "run_state.h"

namespace qlx {
namespace {

using Clock = std::chrono::steady_clock;

sim::BusOptions RealisticBus() {
  sim::BusOptions options;
  options.timing.baud = 115200;
  options.timing.turnaround = sim::Micros(300);
  return options;
}

bool OpenHost(const std::string& path) {
  static const bool initialised = (InitLib(), true);
  (void)initialised;
  CheckMode = 0;
  DriveAddress = 1;
  return OpenComPath(path.c_str(), 115200, 8, 0, 0) == 1;
}

SpeedPositionData Trajectory(std::size_t points) {
  SpeedPositionData data;
  data.headerCount = static_cast<std::int32_t>(points);
  data.headerPeriod = 10;
  for (std::size_t k = 0; k < points; ++k) {
    data.positions.push_back(static_cast<std::int32_t>(k % 200) - 100);
    data.speeds.push_back(static_cast<std::int32_t>(k % 7));
  }
  return data;
}

void StreamIntoSim(benchmark::State& state) {
  const auto period = static_cast<std::uint16_t>(state.range(0));
  QueueWriteMode = static_cast<int>(state.range(1));
  constexpr auto kWindow = std::chrono::seconds(4);
  constexpr auto kTick = std::chrono::milliseconds(5);

  for (auto _ : state) {
    state.PauseTiming();
    sim::DriveSim bus(RealisticBus());
    bus.Start();
    bus.WriteRegister(1, 313, period);
    if (!OpenHost(bus.SlavePath())) {
      state.SkipWithError("cannot open the simulated drive");
      return;
    }
    const SpeedPositionData data = Trajectory(1000);
    FeederState feeder;
    feeder.streaming = true;
    // Prime: fill the queue before the drive starts taking points.
    for (int i = 0; i < 400; ++i) {
      const FeedStepResult step = FeedStep(1, data, feeder);
      if (step.queueState == 0 || feeder.tail + 1 == feeder.head) break;
    }
    WriteRunState(RunState::Run);
    const std::uint64_t underrunsBefore = bus.Counters(1).underruns;
    const std::uint64_t consumedBefore = bus.Consumed(1).count;
    state.ResumeTiming();

    std::uint64_t sent = 0, steps = 0;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < kWindow) {
      std::this_thread::sleep_until(next);
      next = std::max(next + kTick, Clock::now());
      if (FeedStep(1, data, feeder).pointSent) ++sent;
      ++steps;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    state.PauseTiming();
    const std::uint64_t underruns = bus.Counters(1).underruns - underrunsBefore;
    const std::uint64_t consumed = bus.Consumed(1).count - consumedBefore;
    WriteRunState(RunState::Stop);
    CloseCom();
    bus.Stop();
    state.counters["points_per_s"] = sent / seconds;
    state.counters["drive_needs_per_s"] = 1000.0 / period;
    state.counters["consumed_per_s"] = consumed / seconds;
    state.counters["ms_per_step"] = 1000.0 * seconds / static_cast<double>(steps);
    state.counters["underruns"] = static_cast<double>(underruns);
    state.counters["underran"] = underruns > 0 ? 1 : 0;
    state.ResumeTiming();
  }
}
BENCHMARK(StreamIntoSim)
    ->ArgNames({"period_ms", "write_mode"})
    ->ArgsProduct({{10, 5, 2}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void FlashDownload4999Points(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sim::DriveSim bus(RealisticBus());
    bus.Start();
    if (!OpenHost(bus.SlavePath())) {
      state.SkipWithError("cannot open the simulated drive");
      return;
    }
    const SpeedPositionData data = Trajectory(kFlashMaxPoints);
    state.ResumeTiming();
    const FlashDownloadResult result = FlashDownloader().Download(data);
    state.PauseTiming();
    if (!result.Succeeded()) state.SkipWithError(DescribeFlashOutcome(result.outcome).c_str());
    CloseCom();
    bus.Stop();
    state.counters["words"] = static_cast<double>(2 * kFlashMaxPoints + 2);
    state.ResumeTiming();
  }
}
BENCHMARK(FlashDownload4999Points)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace qlx
