// The bus's frame log: every frame in both directions with a time stamp and what the bus
// made of it. One line per event, flushed at once so a crash keeps the log.
#pragma once

#include <cstdio>
#include <string>

#include "link_frame.h"
#include "sim_clock.h"

namespace qlx::sim {

class FrameLog {
 public:
  FrameLog() = default;
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // Throws std::runtime_error when the file cannot be created.
  void Open(const std::string& path, TimePoint start);
  bool IsOpen() const { return file_ != nullptr; }

  void Received(TimePoint at, const kolvane::FrameBytes& frame, const std::string& verdict);
  void Sent(TimePoint at, const kolvane::FrameBytes& frame, const std::string& note);
  void Note(TimePoint at, const std::string& text);

 private:
  void Line(TimePoint at, const char* direction, const std::string& bytes, const std::string& text);

  std::FILE* file_ = nullptr;
  TimePoint start_{};
};

std::string HexBytes(const kolvane::FrameBytes& frame);

}  // namespace qlx::sim
