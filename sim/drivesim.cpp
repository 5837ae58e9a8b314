/*
 * Serves the bus on one thread: each pass advances the drives to now, expires frames, sends queued
 * answers whose time has come and then waits in ppoll on an eventfd, the pseudo-terminal master
 * and an optional watch descriptor. Bytes read from the line go to the bus, and the transmissions
 * it returns join a priority queue ordered by due time. One mutex guards the bus, the queue and a
 * generation counter; every change bumps the generation and notifies a condition variable that
 * WaitFor listens on. Inspection calls lock the mutex and advance the station to now before
 * reading it.
 */
#include "sim/drivesim.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>

#include "sim/frame_log.h"
#include "sim/pty_endpoint.h"
#include "sim/report_json.h"

namespace qlx::sim {
namespace {

// order breaks ties, so transmissions due at the same moment go out in the order they were
// scheduled.
struct Scheduled {
  Transmission tx;
  std::uint64_t order = 0;
};

// How long before an answer is due the serving thread stops sleeping.
constexpr Micros kAwakeLead{200};

struct LaterFirst {
  // priority_queue keeps its greatest element on top, so treating the later one as greater puts
  // the earliest due on top.
  bool operator()(const Scheduled& a, const Scheduled& b) const {
    if (a.tx.due != b.tx.due) return a.tx.due > b.tx.due;
    return a.order > b.order;
  }
};

}  // namespace

struct DriveSim::Impl {
  explicit Impl(const BusOptions& opts) : options(opts), start(Clock::now()), pty(opts.linkPath) {
    if (!options.logPath.empty()) log.Open(options.logPath, start);
    // The bus gets the log only when it opened, so without a log path it gets a null pointer and
    // logs nothing.
    bus = std::make_unique<Bus>(options, start, log.IsOpen() ? &log : nullptr);
    // Lets other threads cut the server's ppoll short; nonblocking so reading it back never waits.
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) throw std::runtime_error("cannot create the wake-up event of the bus");
  }

  ~Impl() { close(wake); }

  void Wake() const {
    // Adding one makes the eventfd readable; Serve reads it back, which resets the counter.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wake, &one, sizeof one);
  }

  void Changed() {
    // Callers hold mutex; WaitFor compares the generation to tell a real change from a timed-out
    // or spurious wakeup.
    ++generation;
    changed.notify_all();
  }

  Station& StationAt(std::uint8_t address) {
    Station* station = bus->Find(address);
    if (station == nullptr) {
      throw std::out_of_range("station " + std::to_string(address) + " is not on the bus");
    }
    // Motion runs with the clock alone, so the station is brought to now before it is inspected.
    station->AdvanceTo(Clock::now());
    return *station;
  }

  // Sends what is due; returns when the next transmission is due.
  TimePoint SendDue(TimePoint now) {
    // A failed write is logged with its note marked and is not retried.
    while (!outbox.empty() && outbox.top().tx.due <= now) {
      const Transmission tx = outbox.top().tx;
      outbox.pop();
      const bool sent = pty.Write(tx.bytes.data(), tx.bytes.size());
      if (log.IsOpen()) log.Sent(now, tx.bytes, sent ? tx.note : tx.note + " (write failed)");
    }
    // TimePoint::max() tells Serve there is no send deadline.
    return outbox.empty() ? TimePoint::max() : outbox.top().tx.due;
  }

  void Receive(const std::uint8_t* data, std::size_t length, TimePoint at) {
    for (Transmission& tx : bus->Receive(data, length, at))
      outbox.push({std::move(tx), nextOrder++});
  }

  // `arrived`: when the line was seen readable. Later chunks are stamped when they are read.
  void Drain(TimePoint arrived) {
    std::uint8_t buffer[1024];
    for (;;) {
      // Reads until pty.Read gives zero or less; the lock is taken per chunk, so inspection calls
      // can slip in during a long burst.
      const long n = pty.Read(buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(mutex);
      Receive(buffer, static_cast<std::size_t>(n), arrived);
      Changed();
      arrived = Clock::now();
    }
  }

  // Waits until `wakeAt` or until something happens on the line. A thread woken by its timer
  // may start late by far more than a byte's time on a busy machine, so the last stretch before
  // an answer is due (`nextSend`, never before `wakeAt`) is waited out awake, still watching the
  // line.
  static int Await(pollfd* fds, nfds_t count, TimePoint wakeAt, TimePoint nextSend) {
    const TimePoint sleepUntil =
        nextSend == TimePoint::max() ? wakeAt : std::min(wakeAt, nextSend - kAwakeLead);
    if (sleepUntil > Clock::now()) {
      // The cast truncates, so one microsecond more keeps the timed wait from ending before
      // sleepUntil.
      const Micros left = std::chrono::duration_cast<Micros>(sleepUntil - Clock::now()) + Micros(1);
      timespec timeout{static_cast<time_t>(left.count() / 1000000),
                       static_cast<long>(left.count() % 1000000) * 1000};
      const int ready =
          ppoll(fds, count, sleepUntil == TimePoint::max() ? nullptr : &timeout, nullptr);
      // Returns on activity or error, or when the sleep was meant to reach wakeAt; if sleepUntil
      // has already passed it goes straight to the awake loop.
      if (ready != 0 || sleepUntil == wakeAt) return ready;
    }
    // A zero timeout makes each ppoll a check that does not block, so this loop keeps the thread
    // busy until wakeAt.
    const timespec look{};
    for (;;) {
      const int ready = ppoll(fds, count, &look, nullptr);
      if (ready != 0 || Clock::now() >= wakeAt) return ready;
    }
  }

  void Serve() {
    // Answers are due to the microsecond at high baud rates; the default 50 us slack of timed
    // waits would add up over a stream of exchanges.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    while (!stopping.load()) {
      TimePoint wakeAt;
      TimePoint nextSend;
      {
        std::lock_guard lock(mutex);
        const TimePoint now = Clock::now();
        // Advancing before sending keeps the drive state current when answers go out; wakeAt is
        // the earlier of the next send and the bus's own next event.
        bus->AdvanceTo(now);
        bus->ExpireFrames(now);
        nextSend = SendDue(now);
        wakeAt = std::min(nextSend, bus->NextEvent());
        // Bumped every pass, so WaitFor sees motion that advanced with time alone.
        Changed();
      }
      pollfd fds[3] = {{wake, POLLIN, 0}, {pty.MasterFd(), POLLIN, 0}, {pty.WatchFd(), POLLIN, 0}};
      // Without a watch descriptor only the first two entries are polled.
      const nfds_t count = pty.WatchFd() >= 0 ? 3 : 2;
      // A ppoll error, such as an interrupted call, just starts a new pass.
      if (Await(fds, count, wakeAt, nextSend) < 0) continue;
      const TimePoint woke = Clock::now();
      if ((fds[0].revents & POLLIN) != 0) {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = read(wake, &value, sizeof value);
      }
      if (count == 3 && (fds[2].revents & POLLIN) != 0) pty.HandleWatch();
      // Bytes are stamped with the moment the server woke, not when Drain gets to them.
      if ((fds[1].revents & POLLIN) != 0) Drain(woke);
    }
  }

  BusOptions options;
  TimePoint start;
  PtyEndpoint pty;
  FrameLog log;
  std::unique_ptr<Bus> bus;
  std::priority_queue<Scheduled, std::vector<Scheduled>, LaterFirst> outbox;
  std::uint64_t nextOrder = 0;

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t generation = 0;
  std::atomic<bool> stopping{false};
  std::thread server;
  // Set by the first Stop so a second call returns at once and Start refuses to run the bus again.
  bool stopped = false;
  int wake = -1;
};

DriveSim::DriveSim(const BusOptions& options) : impl_(std::make_unique<Impl>(options)) {}

DriveSim::~DriveSim() {
  try {
    Stop();
  } catch (const std::exception& error) {
    // Stop throws when the log cannot be closed; the destructor prints that instead of letting it
    // escape.
    std::fprintf(stderr, "qlx-drivesim: %s\n", error.what());
  }
}

void DriveSim::Start() {
  // A bus serves at most once: Start throws after an earlier Start, or after Stop even when the
  // bus never started.
  if (impl_->server.joinable() || impl_->stopped)
    throw std::logic_error("the bus was started before");
  impl_->server = std::thread([this] { impl_->Serve(); });
}

void DriveSim::Stop() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  // stopping is set before the wake so the server, leaving ppoll, sees it at the top of its loop;
  // the join ensures no thread touches the bus while the log closes and the report is built.
  impl_->stopping.store(true);
  impl_->Wake();
  if (impl_->server.joinable()) impl_->server.join();
  // The report is written even when the log cannot be, and both failures are told.
  std::string failure;
  try {
    impl_->log.Close();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // ReportJson takes the mutex itself, which is free now that the server has ended.
  if (!impl_->options.reportPath.empty()) WriteReportFile(impl_->options.reportPath, ReportJson());
  if (!failure.empty()) throw std::runtime_error(failure);
}

const std::string& DriveSim::SlavePath() const { return impl_->pty.SlavePath(); }

TimePoint DriveSim::StartTime() const { return impl_->start; }

std::string DriveSim::FrameLogBeingWritten() const { return impl_->log.PathBeingWritten(); }

std::uint16_t DriveSim::ReadRegister(std::uint8_t station, std::uint16_t number) {
  std::lock_guard lock(impl_->mutex);
  return impl_->StationAt(station).ReadRegister(number);
}

void DriveSim::WriteRegister(std::uint8_t station, std::uint16_t number, std::uint16_t value) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->StationAt(station).WriteRegister(number, value, Clock::now());
    impl_->Changed();
  }
  impl_->Wake();
}

std::vector<QueuedPoint> DriveSim::QueueContents(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  return impl_->StationAt(station).Queue().Contents();
}

ConsumedSummary DriveSim::Consumed(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  const ConsumedLog& log = impl_->StationAt(station).Consumed();
  return {log.Count(), log.Hash(), log.Complete(), log.Kept()};
}

std::vector<std::uint16_t> DriveSim::FlashImage(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  return impl_->StationAt(station).Flash().Image();
}

VerifyResult DriveSim::LastFlashVerify(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  return impl_->StationAt(station).Flash().LastVerify();
}

MotionSnapshot DriveSim::Motion(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  const Station& s = impl_->StationAt(station);
  return {s.SetPosition(), s.ActualPosition(), s.SetSpeed(), s.ActualSpeed()};
}

FollowingErrorTruth DriveSim::FollowingError(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  const FollowingTruth& truth = impl_->StationAt(station).Following();
  return {truth.Summary(), truth.Complete(), truth.Kept()};
}

StationCounters DriveSim::Counters(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  return impl_->StationAt(station).Counters();
}

LineCounters DriveSim::Line(std::uint8_t station) {
  std::lock_guard lock(impl_->mutex);
  // Called for its out_of_range check on an absent station; the bus's line counters are read after
  // that check.
  impl_->StationAt(station);
  return *impl_->bus->LineCountersOf(station);
}

BusCounters DriveSim::Counters() {
  std::lock_guard lock(impl_->mutex);
  return impl_->bus->Counters();
}

std::string DriveSim::ReportJson() {
  std::lock_guard lock(impl_->mutex);
  const TimePoint now = Clock::now();
  // The report reflects the drives at this moment; uptime is in seconds since the bus was made.
  impl_->bus->AdvanceTo(now);
  const double uptime = std::chrono::duration<double>(now - impl_->start).count();
  return BuildReport(*impl_->bus, impl_->pty.SlavePath(), impl_->start, uptime);
}

bool DriveSim::WaitFor(const std::function<bool()>& condition, Millis timeout) {
  const TimePoint deadline = Clock::now() + timeout;
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(impl_->mutex);
      seen = impl_->generation;
    }
    // condition() runs without the lock, because the inspection calls it may make take the mutex
    // themselves.
    if (condition()) return true;
    std::unique_lock lock(impl_->mutex);
    // Motion advances with the clock alone, so look again at least every few milliseconds.
    const TimePoint until = std::min(deadline, Clock::now() + Millis(5));
    impl_->changed.wait_until(lock, until, [&] { return impl_->generation != seen; });
    if (Clock::now() >= deadline) {
      lock.unlock();
      // One last check so a condition that became true during the final wait is not reported as a
      // timeout.
      return condition();
    }
  }
}

}  // namespace qlx::sim
