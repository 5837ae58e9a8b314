// A scripted drive on a pseudo-terminal for protocol tests: one station with a register file,
// answering in one check mode, with a hook through which a test makes it misbehave. It shares
// the frame codec with the link library and nothing of the console's logic.
#pragma once

#include "link/codec/link_frame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qlx::test {

// What the drive does with a request it heard. Silent: it acts on it but its answer is lost;
// Unheard: the request was lost on the line, so nothing happens at all.
struct Reply {
  enum class Kind { Default, Silent, Unheard, Words, Raw };
  Kind kind = Kind::Default;
  std::uint16_t word1 = 0;
  std::uint16_t word2 = 0;
  std::vector<std::uint8_t> raw;
  std::chrono::milliseconds delay{0};  // the answer goes out this much later

  // The same answer, `by` later; the drive hears further requests meanwhile.
  Reply Later(std::chrono::milliseconds by) const {
    Reply later = *this;
    later.delay = by;
    return later;
  }

  static Reply Default() { return {}; }
  static Reply Silent() { return {Kind::Silent, 0, 0, {}}; }
  static Reply Unheard() { return {Kind::Unheard, 0, 0, {}}; }
  static Reply Words(std::uint16_t w1, std::uint16_t w2) { return {Kind::Words, w1, w2, {}}; }
  static Reply Raw(std::vector<std::uint8_t> bytes) { return {Kind::Raw, 0, 0, std::move(bytes)}; }
};

struct Received {
  kolvane::FrameBytes bytes{};
  kolvane::FrameFields fields;
  bool checkOk = false;  // under the drive's own check mode
};

class FakeDrive {
 public:
  // The hook sees every well-checked request to this station (index counts all frames
  // received so far, from 0) and may override the drive's answer.
  using Hook = std::function<Reply(const kolvane::FrameFields& request, std::size_t index)>;

  explicit FakeDrive(std::int16_t checkMode = 0, std::uint8_t station = 1);
  ~FakeDrive();
  FakeDrive(const FakeDrive&) = delete;
  FakeDrive& operator=(const FakeDrive&) = delete;

  const std::string& Path() const { return path_; }

  void Set(std::uint16_t reg, std::uint16_t value);
  std::uint16_t Get(std::uint16_t reg) const;
  void SetHook(Hook hook);
  void SetCheckMode(std::int16_t mode) { checkMode_ = mode; }

  std::vector<Received> Frames() const;
  std::vector<kolvane::FrameFields> Requests() const;  // fields of every frame received
  std::size_t FrameCount() const;
  void ClearFrames();

 private:
  void Serve();
  void SendDue();
  // A queue write moves the queue's tail (register 311) on the ring of 128.
  void TakePoint(const kolvane::FrameFields& request);
  void Answer(const kolvane::FrameBytes& frame);
  std::optional<std::pair<std::uint16_t, std::uint16_t>> DefaultWords(
      const kolvane::FrameFields& request);

  int master_ = -1;
  int slave_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  std::atomic<std::int16_t> checkMode_;
  std::uint8_t station_;
  mutable std::mutex lock_;
  std::map<std::uint16_t, std::uint16_t> registers_;
  std::vector<Received> frames_;
  struct Due {
    std::chrono::steady_clock::time_point at;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Due> later_;  // answers held back, sent from the serving thread
  Hook hook_;
  bool positionPending_ = false;
  std::thread thread_;
};

// Answer words as a list of (code, words) for compact expectations.
std::string Describe(const kolvane::FrameFields& f);

}  // namespace qlx::test
