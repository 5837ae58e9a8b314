/*
 * Writes the frame log through an atomic file writer. Open creates the writer and writes a header.
 * Received, Sent and Note each format one stamped line through Line and Append, and Close commits
 * the file. The first failed write is remembered, stops all later lines and makes Close throw.
 */
#include "sim/frame_log.h"

#include <cstdio>
#include <stdexcept>

namespace qlx::sim {

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Space-separated upper-case hex: {0x0A, 0xFF} gives "0A FF".
    std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += byte;
  }
  return text;
}

void FrameLog::Open(const std::string& path, TimePoint start) {
  try {
    file_ = std::make_unique<platform::AtomicFileWriter>(path);
  } catch (const platform::FileWriteError& error) {
    throw std::runtime_error(std::string("frame log: ") + error.what());
  }
  start_ = start;
  failure_.clear();
  Append("# seconds  dir  frame                    verdict\n");
}

void FrameLog::Close() {
  if (file_ == nullptr) return;
  // Moving the writer out first leaves the log closed even when Close throws.
  const std::unique_ptr<platform::AtomicFileWriter> file = std::move(file_);
  if (!failure_.empty()) throw std::runtime_error("frame log: " + failure_);
  try {
    file->Commit();
  } catch (const platform::FileWriteError& error) {
    throw std::runtime_error(std::string("frame log: ") + error.what());
  }
}

void FrameLog::Received(TimePoint at, const kolvane::FrameBytes& frame,
                        const std::string& verdict) {
  Line(at, "RX", HexBytes(frame), verdict);
}

void FrameLog::Sent(TimePoint at, std::span<const std::uint8_t> bytes, const std::string& note) {
  Line(at, "TX", HexBytes(bytes), note);
}

void FrameLog::Note(TimePoint at, const std::string& text) {
  // 23 spaces match the width of eight hex bytes (16 digits and 7 spaces), so the texts line up.
  Line(at, "--", std::string(23, ' '), text);
}

void FrameLog::Line(TimePoint at, const char* direction, const std::string& bytes,
                    const std::string& text) {
  char stamp[32];
  // Seconds since Open, with six decimals, right-aligned in ten characters.
  std::snprintf(stamp, sizeof stamp, "%10.6f ", std::chrono::duration<double>(at - start_).count());
  Append(stamp + std::string(direction) + " " + bytes + "  " + text + "\n");
}

void FrameLog::Append(const std::string& line) {
  if (file_ == nullptr || !failure_.empty()) return;
  try {
    file_->Write(line);
  } catch (const platform::FileWriteError& error) {
    failure_ = error.what();
  }
}

}  // namespace qlx::sim
