// The console's streaming and flash download against the virtual drive bus on a realistic
// line: 115200 baud and a 300 us drive turnaround, where one exchange of two 8-byte frames takes
// 1.69 ms of line time (592 exchanges a second).
//
// Each figure is measured three ways in the same run:
//  - fast: the link as qlxctl and the windows use it by default (answer-driven exchanges, fast
//    feed);
//  - exact: the same link with the written one-point step ("逐点送点", --feed exact);
//  - seed: the written step on the old fixed-wait exchange (send, sleep the written wait, read),
//    kept below only as the reference.
// Beside them stands the bare round trip of the same run (bare_rt_ms): what a request and its
// answer cost through the pseudo-terminal on this machine at that time, which bounds them all.
#include <benchmark/benchmark.h>
#include <kolvane.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "sim/drivesim.h"

#include "bench/figures/bench_figures.h"
#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "console/comm/words.h"
#include "console/run/flash_downloader.h"
#include "console/run/flash_image.h"
#include "console/run/queue_feeder.h"
#include "console/run/run_state.h"
#include "console/run/stream_run.h"
#include "tests/support/ser2net_server.h"

namespace qlx {
namespace {

using Clock = std::chrono::steady_clock;

enum Way { kFast = 0, kExact = 1, kSeed = 2 };

sim::BusOptions RealisticBus() {
  sim::BusOptions options;
  options.timing.baud = 115200;
  options.timing.turnaround = sim::Micros(300);
  return options;
}

bool OpenHost(const std::string& path) {
  static const bool kLibraryReady = (InitLib(), true);
  (void)kLibraryReady;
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

// The line as this machine carries it right now: the mean time of `count` bare exchanges (a
// register read, sent and its answer read, nothing else), in seconds. Every feed and download
// figure is bounded by it; the benchmarks measure it just before and after their own run. A busy
// machine may hold an answer back for a long while: that is a slow figure, not a missing one, so
// only an answer that does not come within 2 s makes the reference fail (never a 0).
double BareRoundTrip(int count = 300) {
  constexpr std::uint32_t kAnswerWaitMs = 2000;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    std::uint8_t answer[8];
    int got = 0;
    if (SendData(1, code::kReadPair, reg::kQueueHead, reg::kQueueTail, 0) != 1) {
      throw std::runtime_error("bare round trip: the request could not be sent");
    }
    while (got < 8) {
      const int n = ReadComWithin(answer + got, 8 - static_cast<std::uint32_t>(got), kAnswerWaitMs);
      if (n <= 0) throw std::runtime_error("bare round trip: no answer within 2 s");
      got += n;
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

// BareRoundTrip for a benchmark: a reference that cannot be measured fails the program.
std::optional<double> MeasuredBareRoundTrip(benchmark::State& state) {
  try {
    return BareRoundTrip();
  } catch (const std::exception& error) {
    bench_figures::FailReference(state, error.what());
    return std::nullopt;
  }
}

// Three runs of each case (the streams last 10 to 30 s), with min/median/max and the load.
void WithSpread(benchmark::internal::Benchmark* b) {
  b->Repetitions(3)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", bench_figures::Smallest)
      ->ComputeStatistics("max", bench_figures::Largest);
}

// The machine's own floor under the simulator: an 8-byte echo through a bare pseudo-terminal pair
// (no drive logic, no line timing), mean of `count` round trips, in seconds. What the kernel and
// the scheduler add to every exchange of the benchmarks; a real adapter adds its own instead.
double PtyEchoRoundTrip(int count = 2000) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 0;
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  auto readFrame = [](int fd, std::uint8_t* frame) {
    for (int got = 0; got < 8;) {
      const ssize_t n = read(fd, frame + got, static_cast<std::size_t>(8 - got));
      if (n <= 0) return false;
      got += static_cast<int>(n);
    }
    return true;
  };
  std::thread echo([&] {
    std::uint8_t frame[8];
    while (readFrame(master, frame) && frame[0] != 0xFF) {
      if (write(master, frame, 8) != 8) return;
    }
  });
  std::uint8_t frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto start = Clock::now();
  int done = 0;
  for (; done < count; ++done) {
    if (write(slave, frame, 8) != 8 || !readFrame(slave, frame)) break;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  frame[0] = 0xFF;
  if (write(slave, frame, 8) != 8) close(master);  // the echo thread then sees the end
  echo.join();
  close(slave);
  close(master);
  return done == count ? seconds / count : 0;
}

// Line time of one exchange at 115200 baud and a 300 us turnaround: two 8-byte frames of
// 10 bits a byte, and the turnaround.
constexpr double kLineExchangeSeconds = 2 * 8 * 10 / 115200.0 + 0.0003;

// The reference: the exchange as it was, a fixed wait after the send and one read under the
// port's time-outs, up to three attempts, queue writes included.
bool SeedTransact(std::uint8_t code, std::uint16_t& word1, std::uint8_t address,
                  std::uint16_t& word2) {
  const std::uint16_t request1 = word1, request2 = word2;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const bool sent = SendData(address, code, request1, request2, 0) == 1;
    std::this_thread::sleep_for(TransactWait(code));
    const bool accepted = RecivedData(address, code, &word1, &word2, 0) == 1;
    if (sent && accepted && (!IsEchoCode(code) || (word1 == request1 && word2 == request2))) {
      return true;
    }
  }
  return false;
}

// The reference: the written one-point step on the old exchange.
bool SeedFeedStep(const SpeedPositionData& data, FeederState& state) {
  std::uint16_t s1 = reg::kQueueState, s2 = reg::kQueueState;
  SeedTransact(code::kReadPair, s1, 1, s2);
  if (static_cast<QueueState>(s1) == QueueState::Full) return false;
  std::uint16_t head = reg::kQueueHead, tail = reg::kQueueTail;
  SeedTransact(code::kReadPair, head, 1, tail);
  if (tail + 1 == head) return false;
  if (state.nextIndex >= static_cast<std::int32_t>(data.positions.size())) state.nextIndex = 0;
  const auto i = static_cast<std::size_t>(state.nextIndex);
  std::uint16_t p = LowWord(data.positions[i]), s = LowWord(data.speeds[i]);
  if (!SeedTransact(code::kQueuePoint, p, 1, s)) return false;
  ++state.nextIndex;
  return true;
}

const char* WayName(int way) {
  switch (way) {
    case kFast: return "fast";
    case kExact: return "exact";
    default: return "seed";
  }
}

// One stream of `seconds` into a drive with QLX period `period` ms, as qlxctl streams: primed,
// motion started once the queue is full. Reports the feed rate and the drive's under-runs
// (periods that found the queue empty while running) while the host was feeding.
void Stream(benchmark::State& state) {
  const auto period = static_cast<std::uint16_t>(state.range(0));
  const int way = static_cast<int>(state.range(1));
  const auto seconds = std::chrono::seconds(state.range(2));
  state.SetLabel(WayName(way));
  for (auto _ : state) {
    sim::DriveSim bus(RealisticBus());
    bus.Start();
    bus.WriteRegister(1, reg::kQlxPeriod, period);
    if (!OpenHost(bus.SlavePath())) {
      state.SkipWithError("cannot open the simulated drive");
      return;
    }
    const SpeedPositionData data = Trajectory(1000);
    const std::optional<double> bareBefore = MeasuredBareRoundTrip(state);
    if (!bareBefore) {
      CloseCom();
      break;
    }
    bool failed = false;
    std::uint64_t sent = 0;
    std::uint64_t exchanges = 0;
    std::uint64_t underruns = 0;
    double feeding = 0;
    if (way == kSeed) {
      FeederState feeder;
      for (int i = 0; i < 400 && SeedFeedStep(data, feeder); ++i) {
      }
      std::uint16_t reg = reg::kStartStop, one = 1;
      SeedTransact(code::kWriteRegister, reg, 1, one);
      const std::uint64_t before = bus.Counters(1).underruns;
      const std::uint64_t framesBefore = bus.Counters().framesHeard;
      const auto start = Clock::now();
      auto next = start;
      while (Clock::now() - start < seconds) {
        std::this_thread::sleep_until(next);
        next = std::max(next + std::chrono::milliseconds(5), Clock::now());
        if (SeedFeedStep(data, feeder)) ++sent;
      }
      feeding = std::chrono::duration<double>(Clock::now() - start).count();
      underruns = bus.Counters(1).underruns - before;
      exchanges = bus.Counters().framesHeard - framesBefore;
    } else {
      DriveLink link;
      StreamOptions options;
      options.feed = way == kFast ? FeedMode::Fast : FeedMode::Exact;
      options.duration = seconds;
      options.startMotion = true;
      std::optional<std::uint64_t> atStart, atEnd, framesAtEnd;
      const std::uint64_t framesBefore = bus.Counters().framesHeard;
      const std::atomic<bool> stop{false};
      const StreamReport report =
          RunStream(link, data, options, stop, [&](const StreamProgress& p) {
            if (!atStart && bus.ReadRegister(1, reg::kStartStop) == 1) {
              atStart = bus.Counters(1).underruns;
            }
            if (p.draining && !atEnd) {
              atEnd = bus.Counters(1).underruns;
              framesAtEnd = bus.Counters().framesHeard;
            }
          });
      if (!report.Succeeded()) {
        state.SkipWithError(report.reason.c_str());
        failed = true;
      }
      sent = report.sent;
      feeding = report.seconds;
      underruns = atEnd.value_or(bus.Counters(1).underruns) - atStart.value_or(0);
      exchanges = framesAtEnd.value_or(bus.Counters().framesHeard) - framesBefore;
    }
    const std::optional<double> bareAfter = failed ? std::nullopt : MeasuredBareRoundTrip(state);
    CloseCom();
    bus.Stop();
    if (!bareAfter) break;
    const double bare = (*bareBefore + *bareAfter) / 2;
    bench_figures::RecordLoad(state);
    state.counters["pty_echo_us"] = PtyEchoRoundTrip() * 1e6;
    state.counters["points_per_s"] = static_cast<double>(sent) / feeding;
    state.counters["line_share"] = static_cast<double>(sent) / feeding * kLineExchangeSeconds;
    state.counters["bare_rt_ms"] = bare * 1000;
    state.counters["bare_rt_share"] = static_cast<double>(sent) / feeding * bare;
    // Requests the drive heard per second of feeding: points, and the looks at the queue.
    state.counters["exchanges_per_s"] = static_cast<double>(exchanges) / feeding;
    state.counters["drive_needs_per_s"] = 1000.0 / period;
    state.counters["underruns"] = static_cast<double>(underruns);
  }
}
// Line throughput: a 1 ms drive consumes more than the line carries.
BENCHMARK(Stream)
    ->ArgNames({"period_ms", "way", "s"})
    ->Args({1, kFast, 10})
    ->Args({1, kExact, 10})
    ->Args({1, kSeed, 10})
    ->Iterations(1)
    ->Apply(WithSpread)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// Under-runs over 30 s at a 2 ms QLX period, fed as qlxctl feeds.
BENCHMARK(Stream)
    ->ArgNames({"period_ms", "way", "s"})
    ->Args({2, kFast, 30})
    ->Args({2, kExact, 30})
    ->Args({2, kSeed, 30})
    ->Iterations(1)
    ->Apply(WithSpread)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// A 4999-point download: 10000 word writes (two per point) plus the erase, which the drive
// takes 1 s for. Its line time: 10002 exchanges of 1.69 ms, the checksum and verify, the erase.
void FlashDownload4999Points(benchmark::State& state) {
  const bool seed = state.range(0) == 1;
  state.SetLabel(seed ? "seed" : "answer-driven");
  for (auto _ : state) {
    state.PauseTiming();
    sim::DriveSim bus(RealisticBus());
    bus.Start();
    if (!OpenHost(bus.SlavePath())) {
      state.SkipWithError("cannot open the simulated drive");
      return;
    }
    const SpeedPositionData data = Trajectory(kFlashMaxPoints);
    const std::vector<std::uint32_t> image = BuildFlashImage(data);
    const std::optional<double> bareBefore = MeasuredBareRoundTrip(state);
    if (!bareBefore) {
      CloseCom();
      break;
    }
    const auto start = Clock::now();
    state.ResumeTiming();
    bool ok = false;
    if (seed) {
      std::uint16_t a = 0, b = 0;
      ok = SeedTransact(code::kFlashErase, a, 1, b);
      for (std::size_t i = 0; ok && i < image.size(); ++i) {
        std::uint16_t index = static_cast<std::uint16_t>(i), value = FlashWireWord(image[i]);
        ok = SeedTransact(code::kFlashWriteWord, index, 1, value);
      }
      const WordPair crc = SplitWords(static_cast<std::int32_t>(Crc32Mpeg2Words(image)));
      std::uint16_t high = crc.high, low = crc.low, v1 = 0, v2 = 0;
      ok = ok && SeedTransact(code::kFlashChecksum, high, 1, low) &&
           SeedTransact(code::kFlashVerify, v1, 1, v2) && v1 == 0 && v2 == 0;
    } else {
      DriveLink link;
      ok = FlashDownloader().Download(link, data, 1).Succeeded();
    }
    state.PauseTiming();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A skipped case ends here, its timer paused: resuming it after the skip would abort the
    // program and lose every later case.
    if (!ok) state.SkipWithError("the download failed");
    const std::optional<double> bareAfter = ok ? MeasuredBareRoundTrip(state) : std::nullopt;
    CloseCom();
    bus.Stop();
    if (!bareAfter) break;
    const double bare = (*bareBefore + *bareAfter) / 2;
    bench_figures::RecordLoad(state);
    const double exchanges = static_cast<double>(image.size() + 3);
    const double lineSeconds = exchanges * kLineExchangeSeconds + 1.0;
    const double bareSeconds = exchanges * bare + 1.0;
    state.counters["line_s"] = lineSeconds;
    state.counters["times_line"] = seconds / lineSeconds;
    state.counters["bare_rt_ms"] = bare * 1000;
    state.counters["times_bare"] = seconds / bareSeconds;
    state.ResumeTiming();
  }
}
BENCHMARK(FlashDownload4999Points)
    ->ArgNames({"seed"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Apply(WithSpread)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The same drive on the local pseudo-terminal and behind a real ser2net on 127.0.0.1 (raw TCP
// mode), measured in the same run: the bare exchange rate (probes) and the stream rate into a
// 1 ms drive with fast feed, as qlxctl streams.
// ser2net with its default configuration waits about 1 ms after the last byte from the line
// before it sends them on ("chardelay"); the third route switches that off.
enum Route { kLocalPty = 0, kSer2net = 1, kSer2netNoCharDelay = 2 };

const char* RouteName(int route) {
  switch (route) {
    case kLocalPty: return "local pty";
    case kSer2net: return "ser2net tcp://127.0.0.1";
    default: return "ser2net, chardelay off";
  }
}

bool OpenRoute(int route, sim::DriveSim& bus, std::unique_ptr<test::Ser2netServer>& server) {
  if (route == kLocalPty) return OpenHost(bus.SlavePath());
  server = std::make_unique<test::Ser2netServer>(bus.SlavePath(), route == kSer2net);
  static const bool kLibraryReady = (InitLib(), true);
  (void)kLibraryReady;
  return OpenComTcp("127.0.0.1", server->Port()) == 1;
}

void StreamRoute(benchmark::State& state) {
  const int route = static_cast<int>(state.range(0));
  const bool probes = state.range(1) == 1;
  state.SetLabel(std::string(RouteName(route)) + (probes ? ", probes" : ", stream"));
  for (auto _ : state) {
    sim::DriveSim bus(RealisticBus());
    bus.Start();
    bus.WriteRegister(1, reg::kQlxPeriod, 1);
    std::unique_ptr<test::Ser2netServer> server;
    try {
      if (!OpenRoute(route, bus, server)) {
        state.SkipWithError("cannot open the route to the simulated drive");
        return;
      }
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
    }
    DriveLink link;
    if (probes) {
      constexpr int kProbes = 3000;
      const auto start = Clock::now();
      int answered = 0;
      for (int i = 0; i < kProbes; ++i) answered += link.ProbeStation(1) ? 1 : 0;
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (answered != kProbes) bench_figures::FailReference(state, "probes went unanswered");
      state.counters["exchanges_per_s"] = kProbes / seconds;
      state.counters["ms_per_exchange"] = seconds * 1000 / kProbes;
    } else {
      StreamOptions options;
      options.duration = std::chrono::seconds(10);
      options.startMotion = true;
      const std::atomic<bool> stop{false};
      const StreamReport report = RunStream(link, Trajectory(1000), options, stop, {});
      if (!report.Succeeded()) state.SkipWithError(report.reason.c_str());
      state.counters["points_per_s"] = static_cast<double>(report.sent) / report.seconds;
      state.counters["line_share"] = static_cast<double>(report.sent) / report.seconds / 592.0;
    }
    bench_figures::RecordLoad(state);
    CloseCom();
    server.reset();
    bus.Stop();
  }
}
BENCHMARK(StreamRoute)
    ->ArgNames({"route", "probes"})
    ->Args({kLocalPty, 1})
    ->Args({kSer2net, 1})
    ->Args({kSer2netNoCharDelay, 1})
    ->Args({kLocalPty, 0})
    ->Args({kSer2net, 0})
    ->Args({kSer2netNoCharDelay, 0})
    ->Iterations(1)
    ->Apply(WithSpread)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace qlx

int main(int argc, char** argv) { return bench_figures::RunAll(argc, argv); }
