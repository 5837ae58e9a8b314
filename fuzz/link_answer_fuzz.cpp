// The console's exchange as it meets the line: DriveLink sends a request over a pseudo-terminal,
// and a peer answers it with any bytes at all, followed by the right answer. The link must take
// exactly the answer a plain reading of the line gives: slide one byte past anything that is no
// well-checked frame, drop well-checked frames of another station or code, take the first one of
// the request's station (any, for a broadcast) and code, and count what it dropped.
//
// Input: byte 0 picks the check mode, byte 1 the station, byte 2 the code and the request words;
// the rest (up to 64 bytes) goes on the line before the right answer. A request whose answer never
// comes is left to the tests of the read time-out: here every line holds an answer.
#include <termios.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/protocol/drive_protocol.h"
#include "console/comm/drive_link.h"
#include "fuzz/pty_line.h"
#include "kolvane.h"
#include "link/codec/link_frame.h"

namespace {

using qlx::code::kProbe;
using qlx::code::kReadPair;
using qlx::code::kWriteRegister;
using qlx::fuzz::PutAll;
using qlx::fuzz::TakeAll;

qlx::DriveLink& Link() {
  static qlx::DriveLink* link = [] {
    auto* made = new qlx::DriveLink;
    qlx::LinkTiming timing;
    // The answer is written the moment the request is read; a long read time-out only keeps a
    // busy machine from missing it. Nothing comes late.
    timing.readTimeout = std::chrono::milliseconds(3000);
    timing.lateAnswerBound = std::chrono::milliseconds(0);
    made->SetTiming(timing);
    return made;
  }();
  return *link;
}

// The drive's side of the line, one thread for the whole run: it reads the request, checks it,
// and answers with the bytes it was given.
class Peer {
 public:
  explicit Peer(int master) : master_(master), thread_([this] { Serve(); }) { thread_.detach(); }

  void Expect(const kolvane::FrameBytes& request, const std::vector<std::uint8_t>& answer) {
    std::lock_guard hold(lock_);
    request_ = request;
    answer_ = answer;
    pending_ = true;
    changed_.notify_all();
  }
  void WaitDone() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return !pending_; });
  }

 private:
  void Serve() {
    for (;;) {
      std::unique_lock hold(lock_);
      changed_.wait(hold, [this] { return pending_; });
      hold.unlock();
      std::uint8_t heard[kolvane::kFrameSize];
      TakeAll(master_, heard, sizeof heard);
      // The request on the line must be the one asked for.
      if (!std::equal(heard, heard + sizeof heard, request_.begin())) std::abort();
      PutAll(master_, answer_.data(), answer_.size());
      hold.lock();
      pending_ = false;
      changed_.notify_all();
    }
  }

  int master_;
  std::mutex lock_;
  std::condition_variable changed_;
  kolvane::FrameBytes request_{};
  std::vector<std::uint8_t> answer_;
  bool pending_ = false;
  std::thread thread_;
};

// What a plain reading of the line gives.
struct Expected {
  std::optional<kolvane::FrameFields> answer;
  std::size_t consumed = 0;  // bytes up to the end of the answer
  std::uint64_t framesDropped = 0;
  std::uint64_t bytesSlid = 0;
};

Expected Read(const std::vector<std::uint8_t>& line, std::uint8_t address, std::uint8_t code,
              std::int16_t mode) {
  Expected expected;
  std::size_t at = 0;
  while (line.size() - at >= kolvane::kFrameSize) {
    kolvane::FrameBytes frame{};
    std::copy_n(line.begin() + static_cast<std::ptrdiff_t>(at), kolvane::kFrameSize, frame.begin());
    if (!kolvane::CheckMatches(frame, mode)) {
      ++at;
      ++expected.bytesSlid;
      continue;
    }
    at += kolvane::kFrameSize;
    const kolvane::FrameFields fields = kolvane::ParseFields(frame);
    if ((address == 255 || fields.address == address) && fields.code == code) {
      expected.answer = fields;
      expected.consumed = at;
      return expected;
    }
    ++expected.framesDropped;
  }
  expected.consumed = line.size();
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qlx::fuzz::PtyLine& line = qlx::fuzz::OpenPortOnPty();
  qlx::DriveLink& link = Link();
  if (size < 3) return 0;
  const std::int16_t mode = (data[0] & 1) != 0 ? 1 : 0;
  const std::uint8_t address = data[1] == 0 ? 1 : data[1];
  static constexpr std::uint8_t kCodes[] = {kProbe, kReadPair, kWriteRegister};
  const std::uint8_t code = kCodes[(data[2] & 0x3) % 3];
  const std::uint16_t request1 = static_cast<std::uint16_t>(data[2] >> 2);
  const std::uint16_t request2 = static_cast<std::uint16_t>(data[2] * 7);
  link.SetCheckMode(mode);

  std::vector<std::uint8_t> bytes(data + 3, data + std::min<std::size_t>(size, 3 + 64));
  // The right answer ends every line, so the exchange ends at once. A stray frame that passes
  // its check may cut into it; then it comes again, until the line holds an answer (the wait for
  // one that never comes is the read time-out's, which other tests cover).
  const std::uint8_t answerer = address == 255 ? 1 : address;
  const kolvane::FrameBytes right = kolvane::BuildFrame(answerer, code, request1, request2, mode);
  Expected expected;
  for (int copy = 0; copy < 4 && !expected.answer; ++copy) {
    bytes.insert(bytes.end(), right.begin(), right.end());
    expected = Read(bytes, address, code, mode);
  }
  if (!expected.answer) return 0;

  static Peer* peer = new Peer(line.master);
  peer->Expect(kolvane::BuildFrame(address, code, request1, request2, mode), bytes);
  const qlx::LinkCounters before = link.Counters();
  std::uint16_t word1 = request1, word2 = request2;
  const bool answered = link.TransactOnce(code, word1, address, word2);
  peer->WaitDone();
  const qlx::LinkCounters after = link.Counters();

  const bool echoCode = code == kWriteRegister;
  const bool echoed = expected.answer->word1 == request1 && expected.answer->word2 == request2;
  if (answered != (!echoCode || echoed)) std::abort();
  if (word1 != expected.answer->word1 || word2 != expected.answer->word2) std::abort();
  if (after.framesDropped - before.framesDropped != expected.framesDropped) std::abort();
  if (after.bytesDropped - before.bytesDropped != expected.bytesSlid) std::abort();
  if (after.requests - before.requests != 1) std::abort();

  // The line past the answer is left for the next request's clean-up; empty it now instead, so
  // each input starts from a quiet line.
  const int rest = static_cast<int>(bytes.size() - expected.consumed);
  qlx::fuzz::WaitForInput(line, rest);
  ::tcflush(line.slave, TCIFLUSH);
  return 0;
}
