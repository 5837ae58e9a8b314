// A recording of monitor readings to a CSV file (the columns of `qlxctl monitor`, with the
// station after the time), for the windows and `qlxctl stream --record`.
//
// Rows are collected in memory and a writer thread of the recording's own writes them out, at
// least once a second and flushed to the disk: whoever adds a row (a window's 100 ms monitor,
// the stream's loop) never waits on the disk, and a crash loses at most the last second.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/run/monitor_values.h"

namespace qlx {

class MonitorRecording {
 public:
  using Clock = std::chrono::steady_clock;

  // Creates `path` as a fresh file (a symbolic link planted there is replaced, not followed) and
  // writes the header. Throws platform::FileWriteError with the reason.
  explicit MonitorRecording(const std::filesystem::path& path,
                            std::chrono::milliseconds flushInterval = std::chrono::seconds(1));
  // Writes what is left and closes the file.
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // One row for a complete reading taken at `takenAt` from `station`; an incomplete reading
  // (an unanswered request) makes none. The time column counts from the recording's start.
  void Append(Clock::time_point takenAt, std::uint8_t station, const MonitorValues& values);

  // Writes what is collected now and waits until it is on the disk. False once writing failed.
  bool Flush();

  const std::filesystem::path& Path() const { return path_; }
  std::uint64_t Rows() const { return rows_.load(); }
  // The first write failure ("cannot write PATH: No space left on device"); rows after it are
  // dropped.
  std::optional<std::string> Failure() const;

 private:
  void WriterLoop();
  // Writes `text` out; records the failure.
  void WriteOut(const std::string& text);

  const std::filesystem::path path_;
  const std::chrono::milliseconds flushInterval_;
  const Clock::time_point start_;
  int fd_ = -1;
  std::atomic<std::uint64_t> rows_{0};

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::string collected_;  // rows not yet handed to the writer
  std::uint64_t flushRequests_ = 0;
  std::uint64_t flushesDone_ = 0;
  bool stopping_ = false;
  std::optional<std::string> failure_;
  std::thread writer_;
};

}  // namespace qlx
