/*
 * Buffers CSV rows in memory under one mutex and hands them to a writer thread. The thread wakes
 * at each flush interval, on a flush request or on stop, swaps the buffer out and writes it
 * outside the lock. Flush requests are numbered, and the writer records the last number it served,
 * so each waiting Flush can tell that its rows are out.
 */
#include "console/run/monitor_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/run/monitor_csv.h"
#include "platform/atomic_file.h"

namespace qlx {

MonitorRecording::MonitorRecording(const std::filesystem::path& path,
                                   std::chrono::milliseconds flushInterval)
    : path_(path), flushInterval_(flushInterval), start_(Clock::now()) {
  fd_ = platform::CreateFreshFile(path);
  collected_ = MonitorCsvHeader(true);
  // The thread starts after the file exists and the header is collected, so its first swap already
  // carries the header.
  writer_ = std::thread([this] { WriterLoop(); });
}

MonitorRecording::~MonitorRecording() {
  {
    std::lock_guard hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The join waits for the writer's last round, which runs with stopping_ set and writes whatever
  // rows remain.
  writer_.join();
  ::close(fd_);
}

void MonitorRecording::Append(Clock::time_point takenAt, std::uint8_t station,
                              const MonitorValues& values) {
  if (!values.Complete()) return;
  const double seconds = std::chrono::duration<double>(takenAt - start_).count();
  const std::string row = MonitorCsvRow(seconds, station, values);
  std::lock_guard hold(lock_);
  // After a failure, rows are dropped and not counted.
  if (failure_) return;
  collected_ += row;
  ++rows_;
}

bool MonitorRecording::Flush() {
  std::unique_lock hold(lock_);
  const std::uint64_t request = ++flushRequests_;
  wake_.notify_all();
  written_.wait(hold, [&] { return flushesDone_ >= request; });
  return !failure_;
}

std::optional<std::string> MonitorRecording::Failure() const {
  std::lock_guard hold(lock_);
  return failure_;
}

void MonitorRecording::WriterLoop() {
  std::unique_lock hold(lock_);
  for (;;) {
    const std::uint64_t seen = flushRequests_;
    // A request is noticed by comparing the counter with `seen`; with none, the wait lasts at most
    // one interval.
    wake_.wait_for(hold, flushInterval_, [&] { return stopping_ || flushRequests_ != seen; });
    std::string text;
    text.swap(collected_);
    // The count is read in the same locked step as the swap, so every request it covers had its
    // rows in `text`.
    const std::uint64_t served = flushRequests_;
    const bool last = stopping_;
    hold.unlock();
    if (!text.empty()) WriteOut(text);
    hold.lock();
    flushesDone_ = served;
    written_.notify_all();
    if (last) return;
  }
}

void MonitorRecording::WriteOut(const std::string& text) {
  {
    std::lock_guard hold(lock_);
    // Once a write has failed nothing more is written, so failure_ keeps the first error.
    if (failure_) return;
  }
  std::size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // On the disk, not only with the system: a crash of the machine loses no more either.
  if (error == 0 && ::fdatasync(fd_) != 0 && errno != EINVAL) error = errno;
  if (error == 0) return;
  std::lock_guard hold(lock_);
  failure_ = "cannot write " + path_.string() + ": " + std::strerror(error);
}

}  // namespace qlx
