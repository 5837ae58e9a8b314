#include "frame_log.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qlx::sim {

std::string HexBytes(const kolvane::FrameBytes& frame) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < frame.size(); ++i) {
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", frame[i]);
    text += byte;
  }
  return text;
}

FrameLog::~FrameLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void FrameLog::Open(const std::string& path, TimePoint start) {
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    throw std::runtime_error("cannot write the frame log " + path + ": " + std::strerror(errno));
  }
  start_ = start;
  std::fputs("# seconds  dir  frame                    verdict\n", file_);
  std::fflush(file_);
}

void FrameLog::Received(TimePoint at, const kolvane::FrameBytes& frame, const std::string& verdict) {
  Line(at, "RX", HexBytes(frame), verdict);
}

void FrameLog::Sent(TimePoint at, const kolvane::FrameBytes& frame, const std::string& note) {
  Line(at, "TX", HexBytes(frame), note);
}

void FrameLog::Note(TimePoint at, const std::string& text) { Line(at, "--", std::string(23, ' '), text); }

void FrameLog::Line(TimePoint at, const char* direction, const std::string& bytes,
                    const std::string& text) {
  if (file_ == nullptr) return;
  const double seconds = std::chrono::duration<double>(at - start_).count();
  std::fprintf(file_, "%10.6f %s %s  %s\n", seconds, direction, bytes.c_str(), text.c_str());
  std::fflush(file_);
}

}  // namespace qlx::sim
