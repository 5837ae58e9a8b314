// How fast the virtual bus answers: request/answer round trips over the pseudo-terminal at
// several line speeds (the wire time it adds is what a host's throughput figures rest on), and
// the drive model's own cost per queued and consumed point.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "drive_protocol.h"
#include "drivesim.h"
#include "link_frame.h"
#include "station.h"

namespace {

using namespace qlx::sim;

// A bare client: write a frame, read 8 bytes back.
class RawClient {
 public:
  explicit RawClient(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  ~RawClient() { close(fd_); }

  bool RoundTrip(const kolvane::FrameBytes& request) {
    if (write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return false;
    std::size_t got = 0;
    std::uint8_t answer[8];
    while (got < sizeof answer) {
      pollfd readable{fd_, POLLIN, 0};
      if (poll(&readable, 1, 1000) <= 0) return false;
      const ssize_t n = read(fd_, answer + got, sizeof answer - got);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

void BM_ReadPairRoundTrip(benchmark::State& state) {
  BusOptions options;
  options.timing.baud = static_cast<std::uint32_t>(state.range(0));
  options.timing.turnaround = Micros(state.range(0) == 0 ? 0 : 300);
  DriveSim sim(options);
  sim.Start();
  RawClient client(sim.SlavePath());
  const kolvane::FrameBytes request = kolvane::BuildFrame(1, code::kReadPair, 310, 311, kCheckCrc);
  for (auto _ : state) {
    if (!client.RoundTrip(request)) state.SkipWithError("no answer");
  }
  state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  sim.Stop();
}
BENCHMARK(BM_ReadPairRoundTrip)->Arg(0)->Arg(115200)->Arg(9600)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StationQueueAndConsume(benchmark::State& state) {
  TimePoint now{};
  Station station(StationSettings{}, now);
  station.Execute({code::kWriteRegister, reg::kPeriod, 1}, now);
  station.Execute({code::kWriteRegister, reg::kRunState, 1}, now);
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
