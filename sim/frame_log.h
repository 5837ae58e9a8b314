// The bus's frame log: every frame in both directions with a time stamp and what the bus
// made of it. One line per event, written at once, into a temporary file beside the log file
// that takes the log's place when the bus stops: an old log is replaced only by a whole new one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "link/codec/link_frame.h"
#include "platform/atomic_file.h"
#include "sim/sim_clock.h"

namespace qlx::sim {

class FrameLog {
 public:
  FrameLog() = default;
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // Throws std::runtime_error when the file cannot be created.
  void Open(const std::string& path, TimePoint start);
  bool IsOpen() const { return file_ != nullptr; }
  // Where the lines go until Close puts them in place; empty when the log is not open.
  std::string PathBeingWritten() const {
    return file_ ? file_->TemporaryPath().string() : std::string();
  }
  // Puts the log in place of the file named at Open. Throws std::runtime_error when it cannot,
  // or when a line could not be written before.
  void Close();

  void Received(TimePoint at, const kolvane::FrameBytes& frame, const std::string& verdict);
  // Seven, eight or nine bytes: a slip on the line may add or take one.
  void Sent(TimePoint at, std::span<const std::uint8_t> bytes, const std::string& note);
  void Note(TimePoint at, const std::string& text);

 private:
  void Line(TimePoint at, const char* direction, const std::string& bytes, const std::string& text);
  void Append(const std::string& line);

  std::unique_ptr<platform::AtomicFileWriter> file_;
  std::string failure_;  // the first write that failed; the log stops there
  TimePoint start_{};
};

std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace qlx::sim
