// The console's windows streaming into the virtual drive bus at 115200 baud and a 300 us
// turnaround, rendered offscreen: under-runs of the drives over 30 s, and the longest gap of
// the GUI event loop, seen by a 1 ms probe timer, while the link works and while the drive is
// silent. Each case runs with fast feed and with the written one-point step ("逐点送点"). Beside
// each gap stands the machine's own longest gap over the same span (a plain thread sleeping
// 1 ms at a time): on a loaded machine no event loop can do better than that.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kolvane.h>
#include "sim/drivesim.h"

#include "common/protocol/drive_protocol.h"
#include "console/app/console_windows.h"
#include "console/axes/axis_network_window.h"
#include "console/comm/param_rows.h"
#include "console/main/main_window.h"
#include "console/params/parameter_window.h"
#include "console/run/run_state.h"
#include "console/ui/console_session.h"
#include "console/ui/dialog_hooks.h"
#include "tests/support/window_parts.h"

namespace {

using namespace qlx;

// The one-minute load average, printed beside each figure (-1 when it cannot be read).
double LoadAverageNow() {
  std::ifstream in("/proc/loadavg");
  double load = -1.0;
  if (!(in >> load)) return -1.0;
  return load;
}

// Counts the longest time between two ticks of a 1 ms timer.
class GapProbe {
 public:
  GapProbe() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0) longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    timer_.setTimerType(Qt::PreciseTimer);
  }
  void Start() {
    longest_ = 0;
    last_ = -1;
    clock_.start();
    timer_.start(1);
  }
  double LongestMs() const { return static_cast<double>(longest_) / 1e6; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1;
  qint64 longest_ = 0;
};

// The machine's own share of those gaps: the longest time between two wake-ups of a plain
// thread sleeping 1 ms at a time, measured over the same span as a GapProbe.
class FloorProbe {
 public:
  void Start() {
    Stop();
    longest_ = 0;
    running_ = true;
    thread_ = std::thread([this] {
      auto last = std::chrono::steady_clock::now();
      while (running_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max<std::int64_t>(longest_, (now - last).count());
        last = now;
      }
    });
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  ~FloorProbe() { Stop(); }
  double LongestMs() const {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::duration(longest_.load()))
        .count();
  }

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<std::int64_t> longest_{0};
};

sim::BusOptions RealisticBus(int stations) {
  sim::BusOptions options;
  options.stations.clear();
  for (int s = 1; s <= stations; ++s)
    options.stations.push_back({static_cast<std::uint8_t>(s), sim::kCheckCrc});
  options.timing.baud = 115200;
  options.timing.turnaround = sim::Micros(300);
  return options;
}

std::string WriteRamp(const QTemporaryDir& dir, const std::string& name, int points) {
  const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream file(path);
  file << points << ";3\n";
  for (int k = 0; k < points; ++k) file << (k % 40 - 20) << ';' << (k % 5) << '\n';
  return path;
}

// A plain event loop: QTest::qWait sleeps between its rounds, which the probe would count.
void RunEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
  return QTest::qWaitFor(condition, ms);
}

const char* WayName(int exact) { return exact ? "exact" : "fast"; }

// The main window at a 3 ms QLX period, with its monitor (100 ms) and link-state (200 ms)
// timers sharing the line; then the drive goes silent.
void MainWindow3ms(benchmark::State& state) {
  const bool exact = state.range(0) == 1;
  state.SetLabel(WayName(exact));
  for (auto _ : state) {
    QTemporaryDir dir;
    qputenv("QLX_CONFIG_DIR", QFile::encodeName(dir.path()));
    const std::string file = WriteRamp(dir, "ramp.txt", 1000);
    ui::DialogHooks hooks;
    hooks.showMessage = [](QWidget*, const QString&) {};
    hooks.askOpenFile = [&file](QWidget*, const QString&) { return QString::fromStdString(file); };

    sim::DriveSim bus(RealisticBus(1));
    bus.Start();
    bus.WriteRegister(1, reg::kQlxPeriod, 3);
    auto windows = std::make_unique<app::ConsoleWindows>();
    windows->SetHooks(hooks);
    MainWindow* window = &windows->Main();
    window->show();
    auto paramWindow = [&] {
      return window->findChild<ParameterWindow*>(QStringLiteral("paramWindow"));
    };
    WaitFor([&] { return paramWindow() != nullptr; }, 5000);
    window->setFeedMode(exact ? FeedMode::Exact : FeedMode::Fast);
    ParameterWindow& params = *paramWindow();
    params.SetCellText(param_row::kPort, QString::fromStdString(bus.SlavePath()));
    params.SetCellText(param_row::kBaudRate, QStringLiteral("115200"));
    QPushButton* connect = params.findChild<QPushButton*>(QStringLiteral("connectButton"));
    connect->click();
    if (!WaitFor([&] { return connect->text() == QStringLiteral("断开"); }, 10000)) {
      state.SkipWithError("cannot connect");
      return;
    }
    window->findChild<QPushButton*>(QStringLiteral("loadButton"))->click();
    window->findChild<QPushButton*>(QStringLiteral("streamButton"))->click();
    WaitFor([&] { return bus.QueueContents(1).size() >= 100; }, 10000);
    window->writeRunState(RunState::Run);
    WaitFor([&] { return bus.ReadRegister(1, reg::kStartStop) == 1; }, 5000);
    RunEvents(500);

    GapProbe probe;
    FloorProbe floor;
    const std::uint64_t underrunsBefore = bus.Counters(1).underruns;
    const std::uint64_t framesBefore = bus.Counters().framesHeard;
    const std::uint64_t consumedBefore = bus.Consumed(1).count;
    probe.Start();
    floor.Start();
    RunEvents(30000);
    const double streamingGap = probe.LongestMs();
    floor.Stop();
    state.counters["floor_streaming_ms"] = floor.LongestMs();
    state.counters["underruns_30s"] =
        static_cast<double>(bus.Counters(1).underruns - underrunsBefore);
    state.counters["consumed_per_s"] =
        static_cast<double>(bus.Consumed(1).count - consumedBefore) / 30.0;
    state.counters["exchanges_per_s"] =
        static_cast<double>(bus.Counters().framesHeard - framesBefore) / 30.0;
    state.counters["gap_streaming_ms"] = streamingGap;

    bus.Stop();  // silent from now on
    probe.Start();
    floor.Start();
    RunEvents(10000);
    state.counters["gap_silent_ms"] = probe.LongestMs();
    floor.Stop();
    state.counters["floor_silent_ms"] = floor.LongestMs();
    window->close();
    windows.reset();
    CloseCom();  // the port the parameter window opened; the next case opens it again
  }
}
BENCHMARK(MainWindow3ms)
    ->ArgNames({"exact"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Three drives at a 10 ms QLX period in the axis network window, each axis with its 1 ms feed
// and 100 ms monitor timers.
void AxisNetwork3Drives10ms(benchmark::State& state) {
  const bool exact = state.range(0) == 1;
  state.SetLabel(WayName(exact));
  for (auto _ : state) {
    QTemporaryDir dir;
    sim::DriveSim bus(RealisticBus(3));
    bus.Start();
    for (std::uint8_t s = 1; s <= 3; ++s) bus.WriteRegister(s, reg::kQlxPeriod, 10);
    auto session = std::make_unique<ui::ConsoleSession>();
    session->SetFeed(exact ? FeedMode::Exact : FeedMode::Fast);
    if (OpenComPath(bus.SlavePath().c_str(), 115200, 8, 0, 0) != 1) {
      state.SkipWithError("cannot open the bus");
      return;
    }
    session->Link().LineOpened();
    auto window = std::make_unique<AxisNetworkWindow>(*session, nullptr);
    QObject::connect(window.get(), &AxisNetworkWindow::runStateMenuRequested, [&] {
      session->Thread().Post(nullptr, QString(), [](DriveLink& l) {
        WriteRunState(l, kBroadcastAddress, RunState::Run);
      });
    });
    window->show();
    std::string files[3];
    int fileAxis = 1;
    ui::DialogHooks hooks;
    hooks.askOpenFile = [&](QWidget*, const QString&) {
      return QString::fromStdString(files[fileAxis - 1]);
    };
    window->SetHooks(hooks);
    for (int axis = 1; axis <= 3; ++axis) {
      files[axis - 1] = WriteRamp(dir, "axis" + std::to_string(axis) + ".txt", 600);
      fileAxis = axis;
      qlx::test::AxisFileButton(*window, axis)->click();
      qlx::test::AxisCheck(*window, axis)->setChecked(true);
    }
    qlx::test::StreamButton(*window)->click();
    WaitFor(
        [&] {
          for (std::uint8_t s = 1; s <= 3; ++s) {
            if (bus.QueueContents(s).size() < 100) return false;
          }
          return true;
        },
        20000);
    qlx::test::RunButton(*window)->click();
    WaitFor([&] { return bus.ReadRegister(3, reg::kStartStop) == 1; }, 5000);
    RunEvents(500);

    GapProbe probe;
    FloorProbe floor;
    std::uint64_t before[3];
    for (std::uint8_t s = 1; s <= 3; ++s) before[s - 1] = bus.Counters(s).underruns;
    const std::uint64_t framesBefore = bus.Counters().framesHeard;
    probe.Start();
    floor.Start();
    RunEvents(30000);
    floor.Stop();
    state.counters["floor_streaming_ms"] = floor.LongestMs();
    double underruns = 0;
    for (std::uint8_t s = 1; s <= 3; ++s)
      underruns += static_cast<double>(bus.Counters(s).underruns - before[s - 1]);
    state.counters["underruns_30s"] = underruns;
    state.counters["exchanges_per_s"] =
        static_cast<double>(bus.Counters().framesHeard - framesBefore) / 30.0;
    state.counters["gap_streaming_ms"] = probe.LongestMs();
    session->EndLinkThread();
    window.reset();
    session.reset();
    bus.Stop();
  }
}
BENCHMARK(AxisNetwork3Drives10ms)
    ->ArgNames({"exact"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Exchanges a second the line carries one after another on this machine at this moment: reads
// of one register of station 1, back to back on the session's link thread.
double MeasureLineRate(ui::ConsoleSession& session) {
  double rate = 0;
  session.Thread().Post(nullptr, QString(), [&rate](DriveLink& link) {
    constexpr int kExchanges = 600;
    int answered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
      if (link.ReadPair(1, reg::kQlxPeriod, reg::kQlxPeriod)) ++answered;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rate = answered / took.count();
  });
  session.Thread().WaitIdle();
  return rate;
}

// The multi-axis line budget: `drives` drives at a QLX period of `periodMs` in the axis network
// window with fast feed, 30 s running. Under-runs in all, per drive and of the drive worst off;
// fairness is the points fed to each drive: the fewest over the most (1: no drive starved while
// another ran ahead) and the spread between them. Beside them: the points a second the drives
// consume, the exchanges a second the line carried during the run and the line's own rate
// measured just before (bare reads back to back), the monitor's readings a second (all axes
// together), and whether the window said before the start that the line cannot carry the
// periods.
void AxisNetworkLineBudget(benchmark::State& state) {
  const int drives = static_cast<int>(state.range(0));
  const int periodMs = static_cast<int>(state.range(1));
  for (auto _ : state) {
    QTemporaryDir dir;
    sim::DriveSim bus(RealisticBus(drives));
    bus.Start();
    for (int s = 1; s <= drives; ++s) {
      bus.WriteRegister(static_cast<std::uint8_t>(s), reg::kQlxPeriod,
                        static_cast<std::uint16_t>(periodMs));
    }
    auto session = std::make_unique<ui::ConsoleSession>();
    session->SetFeed(FeedMode::Fast);
    if (OpenComPath(bus.SlavePath().c_str(), 115200, 8, 0, 0) != 1) {
      state.SkipWithError("cannot open the bus");
      return;
    }
    session->Link().LineOpened();
    const double lineRate = MeasureLineRate(*session);
    auto window = std::make_unique<AxisNetworkWindow>(*session, nullptr);
    QObject::connect(window.get(), &AxisNetworkWindow::runStateMenuRequested, [&] {
      session->Thread().Post(nullptr, QString(), [](DriveLink& l) {
        WriteRunState(l, kBroadcastAddress, RunState::Run);
      });
    });
    window->show();
    std::vector<std::string> files(static_cast<std::size_t>(drives));
    int fileAxis = 1;
    ui::DialogHooks hooks;
    hooks.askOpenFile = [&](QWidget*, const QString&) {
      return QString::fromStdString(files[static_cast<std::size_t>(fileAxis - 1)]);
    };
    window->SetHooks(hooks);
    int monitorReadings = 0;
    for (int axis = 1; axis <= drives; ++axis) {
      files[static_cast<std::size_t>(axis - 1)] =
          WriteRamp(dir, "axis" + std::to_string(axis) + ".txt", 600);
      fileAxis = axis;
      qlx::test::AxisFileButton(*window, axis)->click();
      qlx::test::AxisCheck(*window, axis)->setChecked(true);
      // Each complete monitor reading of the axis redraws its line.
      QObject::connect(qlx::test::AxisSeries(*window, axis), &QXYSeries::pointsReplaced,
                       [&monitorReadings] { ++monitorReadings; });
    }
    session->Thread().WaitIdle();
    RunEvents(50);
    auto* note = window->findChild<QLabel*>(QStringLiteral("budgetNote"));
    const bool warned = note != nullptr && note->isVisible();
    qlx::test::StreamButton(*window)->click();
    WaitFor(
        [&] {
          for (int s = 1; s <= drives; ++s) {
            if (bus.QueueContents(static_cast<std::uint8_t>(s)).size() < 100) return false;
          }
          return true;
        },
        30000);
    qlx::test::RunButton(*window)->click();
    WaitFor(
        [&] { return bus.ReadRegister(static_cast<std::uint8_t>(drives), reg::kStartStop) == 1; },
        5000);
    RunEvents(500);

    std::vector<std::uint64_t> underrunsBefore, fedBefore;
    for (int s = 1; s <= drives; ++s) {
      underrunsBefore.push_back(bus.Counters(static_cast<std::uint8_t>(s)).underruns);
      fedBefore.push_back(bus.Counters(static_cast<std::uint8_t>(s)).pointsQueued);
    }
    const std::uint64_t framesBefore = bus.Counters().framesHeard;
    monitorReadings = 0;
    RunEvents(30000);
    const int readingsIn30s = monitorReadings;
    double underruns = 0, worst = 0;
    double fewest = 1e300, most = 0;
    for (int s = 1; s <= drives; ++s) {
      const auto station = static_cast<std::uint8_t>(s);
      const auto index = static_cast<std::size_t>(s - 1);
      const double u =
          static_cast<double>(bus.Counters(station).underruns - underrunsBefore[index]);
      underruns += u;
      worst = std::max(worst, u);
      const double fed = static_cast<double>(bus.Counters(station).pointsQueued - fedBefore[index]);
      fewest = std::min(fewest, fed);
      most = std::max(most, fed);
    }
    state.counters["underruns_30s"] = underruns;
    state.counters["underruns_per_drive"] = underruns / drives;
    state.counters["worst_drive_underruns"] = worst;
    state.counters["fairness"] = most > 0 ? fewest / most : 0;
    state.counters["fed_spread_points"] = most - fewest;
    state.counters["points_per_s_needed"] = drives * 1000.0 / periodMs;
    state.counters["exchanges_per_s"] =
        static_cast<double>(bus.Counters().framesHeard - framesBefore) / 30.0;
    state.counters["line_exchanges_per_s"] = lineRate;
    state.counters["monitor_readings_per_s"] = readingsIn30s / 30.0;
    state.counters["warned_before_start"] = warned ? 1 : 0;
    state.counters["load"] = LoadAverageNow();
    session->EndLinkThread();
    window.reset();
    session.reset();
    bus.Stop();
  }
}
BENCHMARK(AxisNetworkLineBudget)
    ->ArgNames({"drives", "period_ms"})
    ->Args({3, 10})
    ->Args({5, 15})
    ->Args({10, 30})
    ->Args({10, 20})
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                          return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                          return *std::max_element(v.begin(), v.end());
                        })
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
